#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace engine {

// The states, triggers and transitions of an animation controller, loaded from a
// "morvanta-animator" file (docs/animation-format.md) together with the clips it names.
// Immutable once loaded; every AnimationController playing it keeps its own runtime state.
class AnimationControllerAsset {
public:
    static constexpr const char* FORMAT = "morvanta-animator";
    static constexpr int VERSION = 1;
    static constexpr const char* ANY_STATE = "*";

    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        bool loop = false;
        float speed = 1.0f;  // > 0
    };

    struct Transition {
        std::string from;  // a state name, or ANY_STATE
        std::string to;
        std::optional<std::string> trigger;  // fires when set; consumed by the transition
        std::optional<float> exitTime;       // fires when the normalised time reaches it
        bool allowSelf = false;              // may go from a state to itself
    };

    // Null (and `error` set to "<file>: <problem>") when the controller or one of its clips
    // cannot be read or is not valid. Clip paths are relative to the controller's folder.
    static std::shared_ptr<const AnimationControllerAsset> Load(const std::filesystem::path& file,
                                                                std::string& error);

    const std::string& Source() const { return _source; }
    const std::string& DefaultState() const { return _defaultState; }
    // Normalised time at which the default state begins when the controller starts (0 = its
    // start, 1 = its end pose); states entered later begin at 0.
    float DefaultStateTime() const { return _defaultStateTime; }
    float CrossFade() const { return _crossFade; }
    const std::vector<std::string>& Triggers() const { return _triggers; }
    const std::vector<State>& States() const { return _states; }
    const std::vector<Transition>& Transitions() const { return _transitions; }
    // Index into States(), or -1.
    int FindState(std::string_view name) const;

private:
    std::string _source;
    std::string _defaultState;
    float _defaultStateTime = 0.0f;
    float _crossFade = 0.0f;
    std::vector<std::string> _triggers;
    std::vector<State> _states;
    std::vector<Transition> _transitions;
};

}  // namespace engine
