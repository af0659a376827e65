#pragma once

#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"

namespace tracking::cv {

// Zoom without optics: crop about the image centre and scale back to the frame size. The
// intrinsics of the zoomed frames follow from the same mapping.
class DigitalZoom {
public:
    static constexpr float MAX_ZOOM = 4.0f;

    // Clamps to [1, MAX_ZOOM]. False (and no change) for a value that is not a number.
    bool Set(float zoom);
    float Get() const { return _zoom; }

    // `out` is `in` zoomed; at zoom 1 it shares `in`'s pixels.
    void Apply(const ::cv::Mat& in, ::cv::Mat& out) const;
    CameraIntrinsics Apply(const CameraIntrinsics& intrinsics, ::cv::Size frameSize) const;
    // Where a point of the unzoomed frame lands in the zoomed one.
    ::cv::Point2f Apply(::cv::Point2f point, ::cv::Size frameSize) const;

private:
    float _zoom = 1.0f;
};

}  // namespace tracking::cv
