#pragma once

#include <cstdint>
#include <vector>

namespace tracking {

// The camera picture of one tracking state, for drawing behind the scene: 8-bit RGB, rows from
// the top, no padding (3 × width bytes per row).
struct CameraImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool Empty() const { return width <= 0 || height <= 0 || rgb.empty(); }
};

}  // namespace tracking
