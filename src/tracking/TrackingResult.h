#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tracking/FoundTarget.h"

namespace tracking {

// The targets found in one tracking state, in a fixed order (the order the tracker found them).
class TrackingResult {
public:
    TrackingResult() = default;
    explicit TrackingResult(std::vector<FoundTarget> found) : _found(std::move(found)) {}

    size_t Count() const { return _found.size(); }
    // The found target at `index`, 0 to Count() - 1. Throws std::out_of_range past the end.
    const FoundTarget& At(size_t index) const { return _found.at(index); }
    // The found target with this name, or null.
    const FoundTarget* Find(std::string_view name) const;

    const std::vector<FoundTarget>& All() const { return _found; }

private:
    std::vector<FoundTarget> _found;
};

}  // namespace tracking
