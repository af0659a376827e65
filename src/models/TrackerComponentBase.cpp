/*
 * Every request goes through OnAnimation, which clears the old triggers and sets the new one, and
 * all access to the controller goes through Animator.
 */
#include "models/TrackerComponentBase.h"

#include "engine/Engine.h"

engine::AnimationController* TrackerComponentBase::Animator() const {
    engine::AnimationController* animator = _animator.Get();
    // One request asks for the controller twice, in ClearTriggers and in OnAnimation; the flag
    // keeps that to a single warning. It is never reset, so a later loss is not reported again.
    if (!animator && !_warnedMissing) {
        _warnedMissing = true;
        GetEngine().GetLog().Warning(Describe() +
                                     ": _animator is not set (or is gone); the model cannot "
                                     "animate. Set it to the model's animation controller.");
    }
    return animator;
}

void TrackerComponentBase::OnAnimationWalk() {
    OnAnimation(TRIGGER_WALK);
}

void TrackerComponentBase::OnAnimationGrowl() {
    OnAnimation(TRIGGER_GROWL);
}

void TrackerComponentBase::OnAnimationRun() {
    OnAnimation(TRIGGER_RUN);
}

void TrackerComponentBase::OnAnimation(const std::string& stateName) {
    // Walk followed by Growl resets a Walk still pending, then sets Growl.
    ClearTriggers();
    if (engine::AnimationController* animator = Animator()) {
        animator->SetTrigger(stateName);
    }
}

void TrackerComponentBase::ClearTriggers() {
    if (engine::AnimationController* animator = Animator()) {
        animator->ResetTrigger(TRIGGER_WALK);
        animator->ResetTrigger(TRIGGER_GROWL);
        animator->ResetTrigger(TRIGGER_RUN);
    }
}
