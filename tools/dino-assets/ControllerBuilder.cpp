/*
 * Collects the triggers, states and transitions of one animation controller and writes them out as
 * JSON text. Each state or transition becomes a finished JSON string as soon as it is added, and
 * ToText joins those strings in the order they came. Nothing here checks that a transition or the
 * default state names a state that was added.
 */
#include "ControllerBuilder.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace dinoassets {

namespace {

// The rounding is done in double: 0.1f merely widened would print as 0.10000000149011612.
double Rounded(float value) {
    return std::round(static_cast<double>(value) * 10000.0) / 10000.0;
}

// The comma goes in front of each item but the first, so no comma trails the last one.
std::string Lines(const std::vector<std::string>& items) {
    if (items.empty()) {
        return "[]";
    }
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "\n    " : ",\n    ") + items[i];
    }
    return text + "\n  ]";
}

}  // namespace

ControllerBuilder::ControllerBuilder(std::string defaultState, float crossFade)
    : _defaultState(std::move(defaultState)), _crossFade(crossFade) {}

void ControllerBuilder::AddState(const std::string& name, const std::string& clip, bool loop,
                                 float speed) {
    // ordered_json keeps the keys in the order given here, where plain json would sort them by
    // name.
    nlohmann::ordered_json state = {
        {"name", name}, {"clip", clip}, {"loop", loop}, {"speed", Rounded(speed)}};
    _states.push_back(state.dump());
}

void ControllerBuilder::AddTriggerTransition(const std::string& from, const std::string& to,
                                             const std::string& trigger, bool allowSelf) {
    nlohmann::ordered_json transition = {{"from", from}, {"to", to}, {"trigger", trigger}};
    // The key is left out, not written as false, when a state may not re-enter itself.
    if (allowSelf) {
        transition["allowSelf"] = true;
    }
    _transitions.push_back(transition.dump());
}

void ControllerBuilder::AddExitTransition(const std::string& from, const std::string& to,
                                          float exitTime) {
    nlohmann::ordered_json transition = {
        {"from", from}, {"to", to}, {"exitTime", Rounded(exitTime)}};
    _transitions.push_back(transition.dump());
}

std::string ControllerBuilder::ToText() const {
    std::string text = "{\n";
    text += "  \"format\": \"morvanta-animator\",\n";
    text += "  \"version\": 1,\n";
    // Passing the name through json adds the quotes and escapes special characters.
    text += "  \"defaultState\": " + nlohmann::json(_defaultState).dump() + ",\n";
    if (_defaultStateTime != 0.0f) {
        text +=
            "  \"defaultStateTime\": " + nlohmann::json(Rounded(_defaultStateTime)).dump() + ",\n";
    }
    text += "  \"crossFade\": " + nlohmann::json(Rounded(_crossFade)).dump() + ",\n";
    text += "  \"triggers\": " + nlohmann::json(_triggers).dump() + ",\n";
    text += "  \"states\": " + Lines(_states) + ",\n";
    text += "  \"transitions\": " + Lines(_transitions) + "\n";
    text += "}\n";
    return text;
}

}  // namespace dinoassets
