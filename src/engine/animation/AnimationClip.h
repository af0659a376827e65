#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

// What a clip track animates on its target object.
enum class AnimatedProperty {
    Position,          // transform local position, [x, y, z]
    Rotation,          // transform local rotation, a unit quaternion [x, y, z, w]
    Scale,             // transform local scale, [x, y, z]
    AnchorMin,         // rectangle-transform anchor, [x, y]
    AnchorMax,         // rectangle-transform anchor, [x, y]
    AnchoredPosition,  // rectangle-transform position relative to its anchors, [x, y]
};

// The name used in clip files: "position", "anchorMin", ...
const char* AnimatedPropertyName(AnimatedProperty property);
// Number of numbers in one value of that property (3, 4 or 2).
int AnimatedPropertyWidth(AnimatedProperty property);
bool IsRectProperty(AnimatedProperty property);

// Keyframes of one property of one object. Values are kept as four floats; a rotation as
// (x, y, z, w), narrower properties with zeros after their last number.
struct AnimationTrack {
    std::string path;  // below the controller's object, "Body/Neck/Head"; "" = that object
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<float> times;  // seconds, strictly increasing
    std::vector<Vector4> values;

    // The value at `time`: linear between keys (rotations spherical), the first value before the
    // first key, the last one after the last key.
    Vector4 Sample(float time) const;
};

// A marker at a time of a clip that calls the operation of that name.
struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
};

// A clip of keyframed transform and rectangle-transform properties with its events, loaded from
// a "morvanta-clip" file (docs/animation-format.md). Immutable once loaded; shared by every
// controller that plays it.
class AnimationClip {
public:
    static constexpr const char* FORMAT = "morvanta-clip";
    static constexpr int VERSION = 1;

    // Null (and `error` set to "<file>: <problem>") when the file cannot be read or is not a
    // valid clip.
    static std::shared_ptr<const AnimationClip> Load(const std::filesystem::path& file,
                                                     std::string& error);
    // The same from text; `source` names it in errors.
    static std::shared_ptr<const AnimationClip> Parse(std::string_view text,
                                                      const std::string& source,
                                                      std::string& error);

    const std::string& Name() const { return _name; }
    const std::string& Source() const { return _source; }
    float Length() const { return _length; }  // seconds, > 0
    const std::vector<AnimationTrack>& Tracks() const { return _tracks; }
    const std::vector<AnimationEvent>& Events() const { return _events; }  // ordered by time

private:
    std::string _name;
    std::string _source;
    float _length = 0.0f;
    std::vector<AnimationTrack> _tracks;
    std::vector<AnimationEvent> _events;
};

}  // namespace engine
