/*
 * Turns a controller file into a filled asset, or into null plus one error text. Load reads the
 * text and passes asset_json::ReadDocument a callback that fills a fresh asset and throws a
 * Problem at the first entry it rejects. The callback keeps `where` up to date so that the message
 * says which entry failed. States are read before the default state and the transitions, because
 * both are checked against the state list through FindState.
 */
#include "engine/animation/AnimationControllerAsset.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/animation/AssetJson.h"

namespace engine {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Linear search for an exact name. Load also calls it while the list is still growing, and then it
// sees only the states added so far.
int AnimationControllerAsset::FindState(std::string_view name) const {
    for (size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<const AnimationControllerAsset> AnimationControllerAsset::Load(const fs::path& file,
                                                                               std::string& error) {
    auto text = asset_json::ReadAssetFile(file, error);
    if (!text) {
        return nullptr;
    }
    auto asset = std::make_shared<AnimationControllerAsset>();
    asset->_source = file.string();
    bool read = asset_json::ReadDocument(
        *text, asset->_source, FORMAT, VERSION, error, [&](const json& doc, std::string& where) {
            asset->_crossFade = asset_json::NumberOr(doc, "crossFade", 0.2f);
            // Neither infinity nor NaN is below 0, so the comparison alone would let both through.
            if (!std::isfinite(asset->_crossFade) || asset->_crossFade < 0.0f) {
                throw asset_json::Problem("'crossFade' must be 0 or more seconds");
            }
            if (doc.contains("triggers")) {
                for (const json& t : asset_json::Array(doc, "triggers")) {
                    if (!t.is_string()) {
                        throw asset_json::Problem("'triggers' holds a non-string");
                    }
                    asset->_triggers.push_back(t.get<std::string>());
                }
            }
            const json& states = asset_json::Array(doc, "states");
            if (states.empty()) {
                throw asset_json::Problem("has no states");
            }
            for (size_t i = 0; i < states.size(); ++i) {
                where = "state " + std::to_string(i) + ": ";
                asset_json::RequireObject(states[i]);
                State state;
                // Read before the other members so that later messages can name the state: a bad
                // speed is reported under "state 'run': ", while a missing name still falls under
                // "state 0: ".
                state.name = asset_json::String(states[i], "name");
                where = "state '" + state.name + "': ";
                // ANY_STATE is reserved: a transition's 'from' uses it as the wildcard, so a state
                // with that name could not be told apart from it.
                if (state.name.empty() || state.name == ANY_STATE) {
                    throw asset_json::Problem("is not a usable state name");
                }
                // The new state is not in the list yet, so a hit here is an earlier entry. Unique
                // names keep FindState unambiguous.
                if (asset->FindState(state.name) >= 0) {
                    throw asset_json::Problem("is listed twice");
                }
                state.loop = asset_json::BoolOr(states[i], "loop", false);
                state.speed = asset_json::NumberOr(states[i], "speed", 1.0f);
                // Zero is refused along with negatives, since the state's time advances by the
                // frame time multiplied by this speed and would stand still.
                if (!(state.speed > 0.0f) || !std::isfinite(state.speed)) {
                    throw asset_json::Problem("'speed' must be greater than 0");
                }
                fs::path clipPath = asset_json::String(states[i], "clip");
                // A relative clip path starts at the controller's own folder, not the working
                // directory: "clips/run.json" named in "data/hero.json" loads
                // "data/clips/run.json". An absolute path is used as it is.
                if (clipPath.is_relative()) {
                    clipPath = file.parent_path() / clipPath;
                }
                std::string clipError;
                state.clip = AnimationClip::Load(clipPath, clipError);
                if (!state.clip) {
                    // One unusable clip fails the whole controller, so each state in a loaded
                    // asset has a non-null clip.
                    throw asset_json::Problem("clip " + clipError);
                }
                asset->_states.push_back(std::move(state));
            }
            where.clear();
            // `where` is empty again here, so problems with the document's own members are not
            // blamed on the last state read.
            asset->_defaultState = asset_json::String(doc, "defaultState");
            if (asset->FindState(asset->_defaultState) < 0) {
                throw asset_json::Problem("'defaultState' names no state ('" +
                                          asset->_defaultState + "')");
            }
            asset->_defaultStateTime = asset_json::NumberOr(doc, "defaultStateTime", 0.0f);
            if (!std::isfinite(asset->_defaultStateTime) || asset->_defaultStateTime < 0.0f) {
                throw asset_json::Problem("'defaultStateTime' must be 0 or more");
            }
            if (doc.contains("transitions")) {
                const json& transitions = asset_json::Array(doc, "transitions");
                for (size_t i = 0; i < transitions.size(); ++i) {
                    where = "transition " + std::to_string(i) + ": ";
                    const json& node = transitions[i];
                    asset_json::RequireObject(node);
                    Transition t;
                    t.from = asset_json::String(node, "from");
                    t.to = asset_json::String(node, "to");
                    // Only 'from' may be the wildcard; 'to' has to be a real state, because the
                    // controller must have one to enter.
                    if (t.from != ANY_STATE && asset->FindState(t.from) < 0) {
                        throw asset_json::Problem("'from' names no state ('" + t.from + "')");
                    }
                    if (asset->FindState(t.to) < 0) {
                        throw asset_json::Problem("'to' names no state ('" + t.to + "')");
                    }
                    if (node.contains("trigger")) {
                        t.trigger = asset_json::String(node, "trigger");
                        if (t.trigger->empty()) {
                            throw asset_json::Problem("'trigger' is empty");
                        }
                    }
                    // Presence decides, not the value: an exitTime of 0 is a condition of its own,
                    // while an absent one leaves the optional empty.
                    if (node.contains("exitTime")) {
                        t.exitTime = asset_json::Number(node, "exitTime");
                        if (!std::isfinite(*t.exitTime) || *t.exitTime < 0.0f) {
                            throw asset_json::Problem("'exitTime' must be 0 or more");
                        }
                    }
                    // One condition is enough and both may be given; with neither, nothing would
                    // say when the transition fires.
                    if (!t.trigger && !t.exitTime) {
                        throw asset_json::Problem("has neither a 'trigger' nor an 'exitTime'");
                    }
                    t.allowSelf = asset_json::BoolOr(node, "allowSelf", false);
                    // File order is kept, as the controller tries transitions in this order and
                    // the first that applies wins.
                    asset->_transitions.push_back(std::move(t));
                }
            }
        });
    // A failed read may leave the asset partly filled; it is dropped here, with `error` already
    // set by ReadDocument.
    return read ? asset : nullptr;
}

}  // namespace engine
