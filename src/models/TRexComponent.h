#pragma once

#include <string>

#include "models/TrackerComponentBase.h"

// The model component of the Tyrannosaurus: turns the walk, growl and run requests of the animation
// buttons into triggers of the model's animation controller, at most one pending at a time.
class TRexComponent : public TrackerComponentBase {
public:
    void OnAnimationWalk();
    void OnAnimationGrowl();
    void OnAnimationRun();

private:
    // Clears the three triggers, then sets `stateName`.
    void OnAnimation(const std::string& stateName);
    void ClearTriggers();
};
