#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/AnimationController.h"

// Base of the model components on the two dinosaurs. It holds the model's animation controller
// (on the same object or a descendant); the concrete type, TRexComponent or
// SpinosaurusComponent, is what tells the species to the viewing modes.
class TrackerComponentBase : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<engine::AnimationController> _animator;

    // [SECTION] trigger names of the model's animation controller asset
    static constexpr const char* TRIGGER_WALK = "TRIGGER_WALK";
    static constexpr const char* TRIGGER_GROWL = "TRIGGER_GROWL";
    static constexpr const char* TRIGGER_RUN = "TRIGGER_RUN";

protected:
    TrackerComponentBase() = default;

    // The model's animation controller (`_animator`). When the scene left it unset, or it is
    // gone, a warning is logged once and null returned: the model then does not animate.
    engine::AnimationController* Animator() const;

private:
    mutable bool _warnedMissing = false;
};
