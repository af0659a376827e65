/*
 * Each request names one trigger, and OnAnimation resets all three before setting it.
 */
#include "models/SpinosaurusComponent.h"

void SpinosaurusComponent::OnAnimationWalk() {
    OnAnimation(TRIGGER_WALK);
}

void SpinosaurusComponent::OnAnimationGrowl() {
    OnAnimation(TRIGGER_GROWL);
}

void SpinosaurusComponent::OnAnimationRun() {
    OnAnimation(TRIGGER_RUN);
}

// The order matters: clearing after SetTrigger would erase the new request. With no controller,
// Animator returns null and nothing is set.
void SpinosaurusComponent::OnAnimation(const std::string& stateName) {
    ClearTriggers();
    if (engine::AnimationController* animator = Animator()) {
        animator->SetTrigger(stateName);
    }
}

void SpinosaurusComponent::ClearTriggers() {
    if (engine::AnimationController* animator = Animator()) {
        animator->ResetTrigger(TRIGGER_WALK);
        animator->ResetTrigger(TRIGGER_GROWL);
        animator->ResetTrigger(TRIGGER_RUN);
    }
}
