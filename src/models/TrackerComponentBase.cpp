#include "models/TrackerComponentBase.h"

#include "engine/Engine.h"

engine::AnimationController* TrackerComponentBase::Animator() const {
    engine::AnimationController* animator = _animator.Get();
    if (!animator && !_warnedMissing) {
        _warnedMissing = true;
        GetEngine().GetLog().Warning(Describe() +
                                     ": _animator is not set (or is gone); the model cannot "
                                     "animate. Set it to the model's animation controller.");
    }
    return animator;
}
