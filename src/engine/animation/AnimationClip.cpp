/*
 * Reads keyframed clips from JSON and samples their tracks. Load fetches the text and hands it to
 * Parse, which checks the length first, then each track through ParseTrack, then the events, and
 * sorts the events by time. Sample relies on what ParseTrack enforces: as many values as times,
 * and strictly increasing times. A clip is returned only if the whole document was read; otherwise
 * the result is null.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/animation/AssetJson.h"

namespace engine {

using json = nlohmann::json;

// [SECTION] properties

namespace {

struct PropertyInfo {
    AnimatedProperty property;
    const char* name;
    int width;
};

// The names and widths here drive the lookups below as well as the parsing, so a new property
// needs a row before a clip can use it.
constexpr PropertyInfo PROPERTIES[] = {
    {AnimatedProperty::Position, "position", 3},
    {AnimatedProperty::Rotation, "rotation", 4},
    {AnimatedProperty::Scale, "scale", 3},
    {AnimatedProperty::AnchorMin, "anchorMin", 2},
    {AnimatedProperty::AnchorMax, "anchorMax", 2},
    {AnimatedProperty::AnchoredPosition, "anchoredPosition", 2},
};

const PropertyInfo& InfoOf(AnimatedProperty property) {
    for (const PropertyInfo& info : PROPERTIES) {
        if (info.property == property) {
            return info;
        }
    }
    // A value without a row is treated as a position instead of failing.
    return PROPERTIES[0];
}

}  // namespace

const char* AnimatedPropertyName(AnimatedProperty property) {
    return InfoOf(property).name;
}

int AnimatedPropertyWidth(AnimatedProperty property) {
    return InfoOf(property).width;
}

// These properties need a RectTransform on the target object; the controller checks for one when
// it binds a track.
bool IsRectProperty(AnimatedProperty property) {
    return property == AnimatedProperty::AnchorMin || property == AnimatedProperty::AnchorMax ||
           property == AnimatedProperty::AnchoredPosition;
}

// [SECTION] sampling

Vector4 AnimationTrack::Sample(float time) const {
    if (values.empty()) {
        return Vector4(0.0f);
    }
    // Together with the check against the last key, this guarantees that the search below finds a
    // key with another one before it, so both i - 1 and i are valid.
    if (time <= times.front()) {
        return values.front();
    }
    if (time >= times.back()) {
        return values.back();
    }
    // Finds the first key after `time`. With times 0, 1, 3 and time 2, i is 2 and a is (2 - 1) /
    // (3 - 1) = 0.5. A time exactly on key 1 also gives i = 2, but with a = 0, so that key's own
    // value comes out.
    auto upper = std::upper_bound(times.begin(), times.end(), time);
    size_t i = static_cast<size_t>(upper - times.begin());
    float t0 = times[i - 1];
    float t1 = times[i];
    float a = (time - t0) / (t1 - t0);
    const Vector4& v0 = values[i - 1];
    const Vector4& v1 = values[i];
    // The quaternion constructor takes w first while the track stores it last, hence the
    // reordering. slerp takes the shorter way round and keeps unit length, which a plain linear
    // blend would not.
    if (property == AnimatedProperty::Rotation) {
        Quaternion q =
            glm::slerp(Quaternion(v0.w, v0.x, v0.y, v0.z), Quaternion(v1.w, v1.x, v1.y, v1.z), a);
        return {q.x, q.y, q.z, q.w};
    }
    return v0 + (v1 - v0) * a;
}

// [SECTION] loading

namespace {

// Throws a Problem at the first bad entry. The message does not say which track it is about; Parse
// puts that in `where` before calling.
AnimationTrack ParseTrack(const json& node, float length) {
    AnimationTrack track;
    track.path = asset_json::String(node, "path");
    std::string property = asset_json::String(node, "property");
    const PropertyInfo* info = nullptr;
    for (const PropertyInfo& candidate : PROPERTIES) {
        if (property == candidate.name) {
            info = &candidate;
        }
    }
    if (!info) {
        throw asset_json::Problem("unknown property '" + property +
                                  "' (position, rotation, scale, anchorMin, anchorMax or "
                                  "anchoredPosition)");
    }
    track.property = info->property;
    const json& times = asset_json::Array(node, "times");
    const json& values = asset_json::Array(node, "values");
    if (times.empty()) {
        throw asset_json::Problem("'times' is empty");
    }
    if (times.size() != values.size()) {
        throw asset_json::Problem("has " + std::to_string(times.size()) + " times but " +
                                  std::to_string(values.size()) + " values");
    }
    for (size_t i = 0; i < times.size(); ++i) {
        if (!times[i].is_number()) {
            throw asset_json::Problem("time " + std::to_string(i) + " is not a number");
        }
        float t = times[i].get<float>();
        // The finite test is needed besides the range: NaN compares false with both bounds and
        // would otherwise pass.
        if (!std::isfinite(t) || t < 0.0f || t > length) {
            throw asset_json::Problem("time " + std::to_string(i) + " (" + asset_json::Num(t) +
                                      ") is outside [0, length]");
        }
        // Equal times are refused too, because Sample divides by the distance between neighbouring
        // keys. The first key need not be at 0.
        if (!track.times.empty() && t <= track.times.back()) {
            throw asset_json::Problem("times are not strictly increasing at " + std::to_string(i));
        }
        track.times.push_back(t);
        const json& value = values[i];
        if (!value.is_array() || value.size() != static_cast<size_t>(info->width)) {
            throw asset_json::Problem("value " + std::to_string(i) + " is not an array of " +
                                      std::to_string(info->width) + " numbers");
        }
        // Starts from zeros so that narrower properties have defined remaining numbers: an anchor
        // [0.5, 1] is kept as (0.5, 1, 0, 0).
        Vector4 v(0.0f);
        for (int k = 0; k < info->width; ++k) {
            if (!value[static_cast<size_t>(k)].is_number()) {
                throw asset_json::Problem("value " + std::to_string(i) + " holds a non-number");
            }
            v[k] = value[static_cast<size_t>(k)].get<float>();
            if (!std::isfinite(v[k])) {
                throw asset_json::Problem("value " + std::to_string(i) + " is not finite");
            }
        }
        // Files may hold quaternions of any usable length: [0, 0, 0, 2] becomes [0, 0, 0, 1]. One
        // that is nearly zero has no direction to normalize, so it is refused.
        if (info->property == AnimatedProperty::Rotation) {
            float len = glm::length(v);
            if (len < 1e-6f) {
                throw asset_json::Problem("value " + std::to_string(i) +
                                          " is not a rotation (zero quaternion)");
            }
            v /= len;
        }
        track.values.push_back(v);
    }
    return track;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::filesystem::path& file,
                                                         std::string& error) {
    auto text = asset_json::ReadAssetFile(file, error);
    return text ? Parse(*text, file.string(), error) : nullptr;
}

std::shared_ptr<const AnimationClip> AnimationClip::Parse(std::string_view text,
                                                          const std::string& source,
                                                          std::string& error) {
    // Filled in through a non-const pointer here and handed out as const, so it no longer changes
    // once callers share it.
    auto clip = std::make_shared<AnimationClip>();
    clip->_source = source;
    bool read = asset_json::ReadDocument(
        text, source, FORMAT, VERSION, error, [&](const json& doc, std::string& where) {
            clip->_name = asset_json::String(doc, "name");
            clip->_length = asset_json::Number(doc, "length");
            // Written as a negated comparison so that NaN fails as well. The length has to be
            // known before the tracks and events, whose times are checked against it.
            if (!(clip->_length > 0.0f) || !std::isfinite(clip->_length)) {
                throw asset_json::Problem("'length' must be a number of seconds greater than 0");
            }
            const json& tracks = asset_json::Array(doc, "tracks");
            for (size_t i = 0; i < tracks.size(); ++i) {
                where = "track " + std::to_string(i);
                // The path is added to the error prefix before the track has been validated, so
                // its type and presence are tested first; reading a missing key of a const JSON
                // object is undefined.
                if (tracks[i].is_object() && tracks[i].contains("path") &&
                    tracks[i]["path"].is_string()) {
                    where += " ('" + tracks[i]["path"].get<std::string>() + "')";
                }
                where += ": ";
                asset_json::RequireObject(tracks[i]);
                clip->_tracks.push_back(ParseTrack(tracks[i], clip->_length));
            }
            where.clear();
            // Events are optional; a clip without them keeps an empty list.
            if (doc.contains("events")) {
                const json& events = asset_json::Array(doc, "events");
                for (size_t i = 0; i < events.size(); ++i) {
                    where = "event " + std::to_string(i) + ": ";
                    asset_json::RequireObject(events[i]);
                    AnimationEvent event;
                    event.time = asset_json::Number(events[i], "time");
                    event.operation = asset_json::String(events[i], "operation");
                    if (!std::isfinite(event.time) || event.time < 0.0f ||
                        event.time > clip->_length) {
                        throw asset_json::Problem("time " + asset_json::Num(event.time) +
                                                  " is outside [0, length]");
                    }
                    if (event.operation.empty()) {
                        throw asset_json::Problem("'operation' is empty");
                    }
                    clip->_events.push_back(std::move(event));
                }
                where.clear();
            }
            // Files may list events in any order. The sort is stable, so events at the same time
            // are sent in file order.
            std::stable_sort(
                clip->_events.begin(), clip->_events.end(),
                [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        });
    return read ? clip : nullptr;
}

}  // namespace engine
