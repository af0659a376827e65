/*
 * Searches the found targets in order and returns the first match, a pointer into this result's
 * own list.
 */
#include "tracking/TrackingResult.h"

namespace tracking {

const FoundTarget* TrackingResult::Find(std::string_view name) const {
    for (const FoundTarget& target : _found) {
        if (target.name == name) {
            return &target;
        }
    }
    return nullptr;
}

}  // namespace tracking
