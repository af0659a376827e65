#pragma once

#include "tracking/TrackingResult.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"

namespace tracking::cv {

// The cards of one tracked frame as the app sees them: each target's name, id, pose and corners,
// in the order the tracker found them.
TrackingResult FoundTargets(const ImageTargetTracker& tracker,
                            const ImageTargetTracker::Report& report);

}  // namespace tracking::cv
