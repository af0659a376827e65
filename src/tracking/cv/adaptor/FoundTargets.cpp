/*
 * Turns a tracker report into the app's result, looking up each target's name and id in the
 * tracker's target list.
 */
#include "tracking/cv/adaptor/FoundTargets.h"

namespace tracking::cv {

TrackingResult FoundTargets(const ImageTargetTracker& tracker,
                            const ImageTargetTracker::Report& report) {
    std::vector<FoundTarget> found;
    for (const ImageTargetTracker::Target& target : report.targets) {
        // `target.target` is an index into that list, so `report` must come from this tracker with
        // its list unchanged.
        const TargetModel& model = *tracker.Targets()[target.target];
        FoundTarget result;
        result.name = model.Name();
        result.id = model.Id();
        result.pose = target.pose;
        for (size_t i = 0; i < 4; ++i) {
            result.corners[i] = {target.corners[i].x, target.corners[i].y};
        }
        found.push_back(std::move(result));
    }
    return TrackingResult(std::move(found));
}

}  // namespace tracking::cv
