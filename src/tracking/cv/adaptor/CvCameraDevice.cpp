/*
 * Drives one camera source for two threads: the main thread starts, stops, zooms and turns it,
 * while a reader may be inside Read(). _sourceMutex covers the calls on the source and can be held
 * for as long as a picture takes; _stateMutex covers only the small values passed between the
 * threads. Where both are held, _sourceMutex is taken first. Zoom and turn requests that find the
 * source busy are left as pending values, which the next Read() applies, and the intrinsics are
 * cached so that asking for them seldom has to wait.
 */
#include "tracking/cv/adaptor/CvCameraDevice.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    std::lock_guard lock(_sourceMutex);
    std::string error;
    if (!_source->Open(error)) {
        _lastError =
            error.empty() ? "camera " + _source->Describe() + " could not be opened" : error;
        return CAMERA_START_OPEN_FAILED;
    }
    _lastError.clear();
    _started = true;
    _maxZoom = _source->MaxZoom();
    // A zoom asked for before the start applies now.
    _zoomApplied = _zoom > 0.0f && _source->SetZoom(1.0f + _zoom / STEPS_PER_MAGNIFICATION);
    Remember(ComputeIntrinsics());
    return CAMERA_START_SUCCESS;
}

void CvCameraDevice::Stop() {
    // Runs before _sourceMutex is taken: a reader still in Read() needs that lock to finish, so a
    // hook that waits for it would hang if the lock were held here.
    if (_stopHook) {
        _stopHook();
    }
    if (_source == nullptr) {
        return;
    }
    std::lock_guard lock(_sourceMutex);
    if (_source->IsOpen()) {
        _source->Close();
    }
    if (_started) {
    }
    _started = false;
    std::lock_guard forget(_stateMutex);
    // The next Intrinsics() call then asks the source again.
    _haveIntrinsics = false;
    _pendingZoom = 0.0f;  // _zoom applies at the next start
}

std::string CvCameraDevice::Problem() const {
    if (!_started || _source == nullptr) {
        return {};
    }
    std::lock_guard lock(_sourceMutex);
    return _source->Problem();
}

float CvCameraDevice::MaxZoom() const {
    if (_source == nullptr) {
        return 0.0f;
    }
    float magnification = _maxZoom;
    // While started, the value kept by Start() answers without waiting for a read in progress.
    if (!_started) {
        std::lock_guard lock(_sourceMutex);
        magnification = _source->MaxZoom();
    }
    // A source going up to 4 times gives (4 - 1) * 10 = 30 steps; one that stays at 1 gives 0,
    // which makes SetZoom() refuse.
    return std::max(0.0f, (magnification - 1.0f) * STEPS_PER_MAGNIFICATION);
}

bool CvCameraDevice::SetZoom(float zoom) {
    const float max = MaxZoom();
    if (max <= 0.0f) {
        return false;
    }
    // NaN and infinity become step 0, since clamping would let NaN through.
    const float wanted = std::isfinite(zoom) ? std::clamp(zoom, 0.0f, max) : 0.0f;
    if (_started && wanted == _zoom && _zoomApplied) {
        return true;  // a pinch asks for the same step frame after frame
    }
    _zoom = wanted;
    // While stopped the step is only stored, and Start() passes it to the source.
    if (!_started) {
        return true;
    }
    // Step 15 gives 1 + 15 / 10 = 2.5 times.
    const float magnification = 1.0f + _zoom / STEPS_PER_MAGNIFICATION;
    std::unique_lock lock(_sourceMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // The reader is waiting for a picture (a webcam's can take a frame's time): it zooms
        // before the next one, and the intrinsics follow with that picture.
        std::lock_guard pending(_stateMutex);
        _pendingZoom = magnification;
        _zoomApplied = true;
        return true;
    }
    {
        std::lock_guard pending(_stateMutex);
        // Drops an older request still waiting, which the next Read() would otherwise apply over
        // this newer one.
        _pendingZoom = 0.0f;
    }
    _zoomApplied = _source->SetZoom(magnification);
    Remember(ComputeIntrinsics());
    return _zoomApplied;
}

void CvCameraDevice::SetUpright(bool upright) {
    const int wanted = upright ? 1 : 0;
    if (_source == nullptr || wanted == _upright) {
        return;
    }
    _upright = wanted;
    std::unique_lock lock(_sourceMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        std::lock_guard pending(_stateMutex);
        _pendingUpright = wanted;  // the reader is reading: it turns the source before the next
        return;
    }
    {
        std::lock_guard pending(_stateMutex);
        // -1 means nothing is waiting, so the reader cannot undo this turn with an older one.
        _pendingUpright = -1;
    }
    _source->SetUpright(upright);
    if (_started) {
        Remember(ComputeIntrinsics());
    }
}

ImageIntrinsics CvCameraDevice::Intrinsics() const {
    if (_source == nullptr) {
        return {};
    }
    {
        // This lock ends with the block, before _sourceMutex is taken: the other methods lock in
        // the opposite order, and Remember() below locks _stateMutex itself.
        std::lock_guard lock(_stateMutex);
        if (_haveIntrinsics) {
            return _intrinsics;
        }
    }
    std::lock_guard lock(_sourceMutex);
    const ImageIntrinsics k = ComputeIntrinsics();
    Remember(k);
    return k;
}

bool CvCameraDevice::Read(CameraFrame& frame, CameraIntrinsics& intrinsics) {
    if (_source == nullptr) {
        return false;
    }
    std::lock_guard lock(_sourceMutex);
    float zoom = 0.0f;
    int upright = -1;
    {
        std::lock_guard pending(_stateMutex);
        // Each swap takes the request and leaves "nothing pending" behind, so a request is applied
        // once, and _stateMutex is free again before the slow source calls.
        std::swap(zoom, _pendingZoom);
        std::swap(upright, _pendingUpright);
    }
    if (upright >= 0) {
        _source->SetUpright(upright == 1);
        Remember(ComputeIntrinsics());
    }
    if (zoom > 0.0f && _source->IsOpen()) {
        _source->SetZoom(zoom);
        Remember(ComputeIntrinsics());
    }
    if (!_source->IsOpen() || !_source->Read(frame)) {
        return false;
    }
    // The caller gets the source's own values, even when fx is zero; the default view is filled in
    // only for the remembered copy.
    intrinsics = _source->Intrinsics();
    Remember(ComputeIntrinsics());
    return true;
}

std::string CvCameraDevice::Describe() const {
    if (_source == nullptr) {
        return "(none)";
    }
    std::lock_guard lock(_sourceMutex);
    return _source->Describe();
}

ImageIntrinsics CvCameraDevice::ComputeIntrinsics() const {
    const ::cv::Size size = _source->FrameSize();
    CameraIntrinsics k = _source->Intrinsics();
    // A focal length of zero or less counts as not reported, and all four values are then replaced
    // together.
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

// Const because Intrinsics() fills the cache too. Callers hold _sourceMutex, so a slower thread
// cannot overwrite newer values with older ones.
void CvCameraDevice::Remember(const ImageIntrinsics& intrinsics) const {
    std::lock_guard lock(_stateMutex);
    _intrinsics = intrinsics;
    _haveIntrinsics = true;
}

}  // namespace tracking::cv
