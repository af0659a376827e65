#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/AnimationControllerAsset.h"

namespace engine {

class RectTransform;
class SceneObject;

// The animation controller of a scene object: plays the states of an AnimationControllerAsset on
// the object and the children its clips name, one state at a time.
//
// Each step (AnimationSystem calls Step once a frame with the scaled frame time):
//   1. the transitions are tried in file order; the first that applies fires (a trigger
//      transition consumes its trigger), and the new state starts from time 0 with a cross-fade
//      from the pose shown so far;
//   2. the state's time advances by the frame time times the state's speed;
//   3. the pose of the state's clip at that time is written to the targets (blended with the
//      pose at the start of a cross-fade while one runs);
//   4. the clip's events whose times were passed are sent, in time order, to the components of
//      this object that answer the event's operation name (Component::DeclareOperation). An
//      event name no component answers is logged once as a warning.
//
// Triggers are one-shot flags: a trigger stays set until a transition consumes it or it is reset.
// Play enters a state by name directly, restarting it when it is the current one.
class AnimationController : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] set-up (the editor's controller reference)
    // Starts the asset's default state at its default-state time (no cross-fade); the runtime
    // state (triggers included) starts afresh. Null leaves the controller idle.
    void SetController(std::shared_ptr<const AnimationControllerAsset> asset);
    // Loads and sets the controller file; on failure logs an error naming the file and the
    // problem, and returns false.
    bool LoadController(const std::filesystem::path& file);
    const std::shared_ptr<const AnimationControllerAsset>& Controller() const { return _asset; }

    // [SECTION] triggers
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // The triggers set now, in the order they were set.
    const std::vector<std::string>& SetTriggers() const { return _triggers; }

    // [SECTION] states
    // Enters the named state from its start, cross-fading from the pose shown so far. An unknown
    // name is logged as a warning and changes nothing (returns false).
    bool Play(std::string_view stateName);
    // Empty when no controller asset is set.
    std::string CurrentStateName() const;
    // Time in the current state divided by its clip's length; it keeps counting past 1 (the
    // number of whole loops played, for a looping state).
    float NormalizedTime() const;
    bool IsInTransition() const { return _fading; }

    // [SECTION] stepping (AnimationSystem)
    void Step(float deltaSeconds);

private:
    struct Binding {
        const AnimationTrack* track = nullptr;
        Ref<SceneObject> object;
        Ref<RectTransform> rect;
        Vector4 start{0.0f};  // value at the start of the cross-fade
    };

    const AnimationControllerAsset::State* CurrentState() const;
    void Enter(int state, bool crossFade);
    bool TryTransition();
    void Bind();
    void ApplyPose();
    void FireEvents(double from, double to, bool includeFrom);
    void Dispatch(const AnimationEvent& event);
    Vector4 ReadValue(const Binding& binding) const;
    void WriteValue(const Binding& binding, Vector4 value) const;
    void WarnOnce(std::set<std::string>& warned, const std::string& key, const std::string& text);

    std::shared_ptr<const AnimationControllerAsset> _asset;
    int _state = -1;
    double _time = 0.0;   // seconds of clip time played in the current state
    bool _fresh = true;   // nothing of the current state played yet: events at 0 are due
    bool _bound = false;  // _bindings belong to the current state
    bool _fading = false;
    float _fadeElapsed = 0.0f;
    float _fadeDuration = 0.0f;
    uint64_t _generation = 0;  // counts state entries (an event may change the state)
    std::vector<Binding> _bindings;
    std::vector<std::string> _triggers;
    std::set<std::string> _warnedEvents;
    std::set<std::string> _warnedTargets;
};

}  // namespace engine
