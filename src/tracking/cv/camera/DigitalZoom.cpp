#include "tracking/cv/camera/DigitalZoom.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tracking::cv {

bool DigitalZoom::Set(float zoom) {
    if (std::isnan(zoom)) {
        return false;
    }
    _zoom = std::clamp(zoom, 1.0f, MAX_ZOOM);
    return true;
}

// The mapping is x' = z * (x - c) + c about the centre c = (size - 1) / 2 (pixel centres at
// integers), so the crop is exactly 1/z of the frame and stays centred.
void DigitalZoom::Apply(const ::cv::Mat& in, ::cv::Mat& out) const {
    if (_zoom == 1.0f || in.empty()) {
        out = in;
        return;
    }
    const double z = _zoom;
    const double cx = 0.5 * (in.cols - 1), cy = 0.5 * (in.rows - 1);
    const ::cv::Matx23d m(z, 0.0, (1.0 - z) * cx, 0.0, z, (1.0 - z) * cy);
    ::cv::Mat zoomed;
    ::cv::warpAffine(in, zoomed, m, in.size(), ::cv::INTER_LINEAR, ::cv::BORDER_REPLICATE);
    out = zoomed;
}

CameraIntrinsics DigitalZoom::Apply(const CameraIntrinsics& intrinsics,
                                    ::cv::Size frameSize) const {
    const double z = _zoom;
    const double cx = 0.5 * (frameSize.width - 1), cy = 0.5 * (frameSize.height - 1);
    CameraIntrinsics k = intrinsics;
    k.fx *= z;
    k.fy *= z;
    k.cx = z * (k.cx - cx) + cx;
    k.cy = z * (k.cy - cy) + cy;
    return k;  // distortion acts on normalised coordinates, which the zoom leaves alone
}

::cv::Point2f DigitalZoom::Apply(::cv::Point2f point, ::cv::Size frameSize) const {
    const float cx = 0.5f * (frameSize.width - 1), cy = 0.5f * (frameSize.height - 1);
    return {_zoom * (point.x - cx) + cx, _zoom * (point.y - cy) + cy};
}

}  // namespace tracking::cv
