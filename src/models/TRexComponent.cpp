/*
 * Follows the same clear-then-set path as the base class, through functions of its own.
 */
#include "models/TRexComponent.h"

// These functions hide the base's and do not override them: a call through a TrackerComponentBase
// reference runs the base's versions, so keep both in step.
void TRexComponent::OnAnimationWalk() {
    OnAnimation(TRIGGER_WALK);
}

void TRexComponent::OnAnimationGrowl() {
    OnAnimation(TRIGGER_GROWL);
}

void TRexComponent::OnAnimationRun() {
    OnAnimation(TRIGGER_RUN);
}

void TRexComponent::OnAnimation(const std::string& stateName) {
    ClearTriggers();
    if (engine::AnimationController* animator = Animator()) {
        animator->SetTrigger(stateName);
    }
}

void TRexComponent::ClearTriggers() {
    if (engine::AnimationController* animator = Animator()) {
        animator->ResetTrigger(TRIGGER_WALK);
        animator->ResetTrigger(TRIGGER_GROWL);
        animator->ResetTrigger(TRIGGER_RUN);
    }
}
