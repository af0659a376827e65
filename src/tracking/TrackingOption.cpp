/*
 * Gives each tracking option a fixed text, which ScriptedTracking puts in its call log; a value
 * outside the enum gives "unknown".
 */
#include "tracking/TrackingOption.h"

namespace tracking {

const char* TrackingOptionName(TrackingOption option) {
    switch (option) {
        case TrackingOption::Normal:
            return "normal";
        case TrackingOption::Extended:
            return "extended";
        case TrackingOption::MultiTarget:
            return "multi-target";
        case TrackingOption::JitterReduction:
            return "jitter-reduction";
    }
    return "unknown";
}

}  // namespace tracking
