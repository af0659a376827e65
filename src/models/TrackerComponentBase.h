#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/AnimationController.h"

// Base of the model components on the two dinosaurs. It holds the model's animation controller
// (on the same object or a descendant) and turns the walk, growl and run requests of the
// animation buttons into its triggers, at most one pending at a time. The concrete type,
// TRexComponent or SpinosaurusComponent, is what tells the species to the viewing modes.
class TrackerComponentBase : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<engine::AnimationController> _animator;

    // [SECTION] trigger names of the model's animation controller asset
    static constexpr const char* TRIGGER_WALK = "TRIGGER_WALK";
    static constexpr const char* TRIGGER_GROWL = "TRIGGER_GROWL";
    static constexpr const char* TRIGGER_RUN = "TRIGGER_RUN";

    // [SECTION] animation requests
    void OnAnimationWalk();
    void OnAnimationGrowl();
    void OnAnimationRun();

protected:
    TrackerComponentBase() = default;

    // The model's animation controller (`_animator`). When the scene left it unset, or it is
    // gone, a warning is logged once and null returned: the model then does not animate.
    engine::AnimationController* Animator() const;

private:
    // Clears the three triggers, then sets `stateName`.
    void OnAnimation(const std::string& stateName);
    void ClearTriggers();

    mutable bool _warnedMissing = false;
};
