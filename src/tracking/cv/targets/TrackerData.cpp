/*
 * Counts a target's features by summing the points of its levels.
 */
#include "tracking/cv/targets/TrackerData.h"

namespace tracking::cv {

size_t TrackerData::FeatureCount() const {
    size_t count = 0;
    for (const FeatureLevel& level : levels) {
        count += level.points.size();
    }
    return count;
}

}  // namespace tracking::cv
