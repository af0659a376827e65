#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

#include "tracking/cv/camera/VirtualCameraOptions.h"

namespace tracking::cv {

// A desk surface made from noise: wooden boards with grain and knots, or a sheet of paper with
// fibres and blotches. The same seed gives the same desk.
class DeskTexture {
public:
    static ::cv::Mat Make(::cv::Size size, DeskKind kind, uint64_t seed);  // 8-bit BGR
};

}  // namespace tracking::cv
