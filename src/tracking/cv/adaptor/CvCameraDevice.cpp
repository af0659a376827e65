#include "tracking/cv/adaptor/CvCameraDevice.h"

#include <algorithm>
#include <cmath>

#include "tracking/cv/tracker/PlanarPose.h"

namespace tracking::cv {

int CvCameraDevice::Start() {
    if (_started) {
        return CAMERA_START_SUCCESS;
    }
    if (_source == nullptr) {
        _lastError = "no camera source is configured (choose one, e.g. --camera virtual)";
        return CAMERA_START_NO_SOURCE;
    }
    std::string error;
    if (!_source->Open(error)) {
        _lastError =
            error.empty() ? "camera " + _source->Describe() + " could not be opened" : error;
        return CAMERA_START_OPEN_FAILED;
    }
    _lastError.clear();
    _started = true;
    // A zoom asked for before the start applies now.
    if (_zoom > 0.0f) {
        _source->SetZoom(1.0f + _zoom / STEPS_PER_MAGNIFICATION);
    }
    return CAMERA_START_SUCCESS;
}

void CvCameraDevice::Stop() {
    if (_source != nullptr && _source->IsOpen()) {
        _source->Close();
    }
    _started = false;
}

float CvCameraDevice::MaxZoom() const {
    if (_source == nullptr) {
        return 0.0f;
    }
    return std::max(0.0f, (_source->MaxZoom() - 1.0f) * STEPS_PER_MAGNIFICATION);
}

bool CvCameraDevice::SetZoom(float zoom) {
    const float max = MaxZoom();
    if (max <= 0.0f) {
        return false;
    }
    _zoom = std::isfinite(zoom) ? std::clamp(zoom, 0.0f, max) : 0.0f;
    if (!_started) {
        return true;
    }
    return _source->SetZoom(1.0f + _zoom / STEPS_PER_MAGNIFICATION);
}

ImageIntrinsics CvCameraDevice::Intrinsics() const {
    if (_source == nullptr) {
        return {};
    }
    const ::cv::Size size = _source->FrameSize();
    CameraIntrinsics k = _source->Intrinsics();
    if (k.fx <= 0.0) {
        k = PlanarPose::DefaultIntrinsics(size);
    }
    return {static_cast<float>(k.fx),
            static_cast<float>(k.fy),
            static_cast<float>(k.cx),
            static_cast<float>(k.cy),
            size.width,
            size.height};
}

}  // namespace tracking::cv
