/*
 * Runs a live webcam as a frame source, from the checks before opening to frames with an index and
 * a time stamp. Open must succeed before Read: it checks the node, starts the device, takes a
 * first frame to learn the real size, and sets up the intrinsics and zoom. That first frame is
 * kept and becomes the first one delivered. Zoom goes to the device when its control has a usable
 * range and otherwise to the digital zoom of the base class, and the reported intrinsics follow
 * the same choice.
 */
#include "tracking/cv/camera/WebcamCameraSource.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <opencv2/core/utility.hpp>

namespace tracking::cv {

namespace fs = std::filesystem;

namespace {

std::string VideoDevicesPresent() {
    // The set sorts the paths as text, so video10 comes before video2. The error code keeps an
    // unreadable directory from throwing; the list then just ends early.
    std::set<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("video", 0) == 0) {
            found.insert(it->path().string());
        }
    }
    std::string out;
    for (const std::string& f : found) {
        out += (out.empty() ? "" : ", ") + f;
    }
    return out;
}

}  // namespace

// A null `capture` is replaced here because the methods use _capture without checking it.
WebcamCameraSource::WebcamCameraSource(std::string device, int index, ::cv::Size requested,
                                       std::string calibrationFile,
                                       std::unique_ptr<WebcamDevice> capture)
    : _device(std::move(device)),
      _calibrationFile(std::move(calibrationFile)),
      _index(index),
      _requested(requested),
      _capture(capture ? std::move(capture) : MakeV4l2WebcamDevice()) {}

bool WebcamCameraSource::Open(std::string& error) {
    Close();
    const std::string what = "webcam " + _device;
    std::error_code ec;
    if (!fs::exists(_device, ec)) {
        const std::string present = VideoDevicesPresent();
        error = what + " does not exist; " +
                (present.empty() ? "no camera is connected (no /dev/video* devices): plug one in "
                                   "or use the virtual camera"
                                 : "plug it in, or choose one of " + present);
        return false;
    }
    if (::access(_device.c_str(), R_OK | W_OK) != 0) {
        error = what +
                " may not be opened by this user; add the user to the \"video\" group "
                "and log in again";
        return false;
    }
    std::string missing;
    if (!_capture->Available(missing)) {
        error = what + " cannot be opened: " + missing;
        return false;
    }
    const ZoomedFrameSource::Capture read = [this](::cv::Mat& m) { return _capture->Read(m); };
    try {
        // The result of ReadFirst is not needed here: the checks below tell a device that did not
        // open from one that opened but gave no frame.
        if (_capture->Open(_device, _index, _requested)) {
            ReadFirst(read);
        }
    } catch (const ::cv::Exception& e) {
        _capture->Release();
        error = what + " failed to start (" + e.err + "); unplug and replug it, or try another";
        return false;
    }
    if (!_capture->IsOpened()) {
        error = what +
                " cannot be opened; close any other program that uses it, or choose "
                "another device";
        return false;
    }
    if (Pending().empty()) {
        _capture->Release();
        error = what +
                " opened but delivers no frames; it may be a metadata node (try the "
                "device numbered one lower) or in use by another program";
        return false;
    }
    // The size comes from the frame received, not from _requested, since the camera may have
    // chosen another.
    if (!Begin(Pending().size(), _calibrationFile, error)) {
        Close();
        return false;
    }
    _startTicks = static_cast<double>(::cv::getTickCount());
    _open = true;
    // Cleared first, so a device that reports no range leaves HasDeviceZoom false instead of
    // keeping the range of an earlier opening.
    _zoomMin = _zoomMax = 0;
    _capture->ZoomRange(_zoomMin, _zoomMax);
    // Applies the zoom kept from before, or 1 at first, so the lens and _deviceZoom agree. _open
    // must already be true, because SetZoom refuses on a closed source.
    if (HasDeviceZoom() && !SetZoom(_deviceZoom)) {
        _deviceZoom = 1.0f;
    }
    return true;
}

// Leaves _deviceZoom as it is, so the next Open can restore it.
void WebcamCameraSource::Close() {
    _open = false;
    _capture->Release();
    DropPending();
    _index0 = 0;
}

bool WebcamCameraSource::Read(CameraFrame& frame) {
    if (!_open) {
        return false;
    }
    ::cv::Mat image;
    if (!ReadNext([this](::cv::Mat& m) { return _capture->Read(m); }, image)) {
        // The device is gone (unplugged, or taken away): stop here.
        Close();
        return false;
    }
    // The time is taken once the frame is in hand and counts from the end of the setup in Open.
    Deliver(image, _index0++,
            (static_cast<double>(::cv::getTickCount()) - _startTicks) / ::cv::getTickFrequency(),
            frame);
    return true;
}

CameraIntrinsics WebcamCameraSource::Intrinsics() const {
    if (HasDeviceZoom()) {
        // A zoom lens lengthens the focal length by the zoom factor about the principal point.
        CameraIntrinsics k = _intrinsics;
        // Only the focal lengths change: at zoom 2, an fx of 554 becomes 1108 while cx and cy
        // stay.
        k.fx *= _deviceZoom;
        k.fy *= _deviceZoom;
        return k;
    }
    return ZoomedFrameSource::Intrinsics();
}

float WebcamCameraSource::MaxZoom() const {
    if (HasDeviceZoom()) {
        // The smallest raw value counts as zoom 1, so a range of 100 to 300 allows 3.
        return std::min(DigitalZoom::MAX_ZOOM, static_cast<float>(_zoomMax) / _zoomMin);
    }
    return ZoomedFrameSource::MaxZoom();
}

bool WebcamCameraSource::SetZoom(float zoom) {
    // NaN would pass through std::clamp unchanged and reach the device.
    if (std::isnan(zoom)) {
        return false;
    }
    if (!HasDeviceZoom()) {
        return ZoomedFrameSource::SetZoom(zoom);
    }
    if (!_open) {
        return false;
    }
    const float z = std::clamp(zoom, 1.0f, MaxZoom());
    // The control's units are proportional to the focal length.
    const double raw = std::clamp(std::round(_zoomMin * static_cast<double>(z)),
                                  static_cast<double>(_zoomMin), static_cast<double>(_zoomMax));
    if (!_capture->SetZoom(raw)) {
        return false;
    }
    // Stores the factor after rounding, not the one asked for, so the intrinsics match the lens.
    // With a range of 3 to 10, a request of 1.5 gives raw 5 and a factor of 1.67.
    _deviceZoom = static_cast<float>(raw / _zoomMin);
    return true;
}

float WebcamCameraSource::Zoom() const {
    return HasDeviceZoom() ? _deviceZoom : ZoomedFrameSource::Zoom();
}

}  // namespace tracking::cv
