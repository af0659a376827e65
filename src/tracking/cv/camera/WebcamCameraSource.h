#pragma once

#include <string>

#include <memory>

#include "tracking/cv/camera/WebcamDevice.h"
#include "tracking/cv/camera/ZoomedFrameSource.h"

namespace tracking::cv {

// A V4L2 camera through OpenCV (the capture module, loaded when the first webcam is opened). Zoom
// is the device's own where it has an absolute zoom control with a known ratio (its range starts
// above 0, as UVC cameras report focal lengths), up to 4; otherwise digital.
class WebcamCameraSource : public ZoomedFrameSource {
public:
    // `device` is the node, e.g. "/dev/video0"; `index` its number (or -1 for a node by another
    // name, e.g. /dev/v4l/by-id/...). `requested` is the frame size asked for; the camera may
    // choose another. `calibrationFile` empty: a 60 degree horizontal field of view. `capture`
    // null: the V4L2 device (MakeV4l2WebcamDevice); tests give a recorded one.
    WebcamCameraSource(std::string device, int index, ::cv::Size requested = {640, 480},
                       std::string calibrationFile = {},
                       std::unique_ptr<WebcamDevice> capture = nullptr);

    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return _open; }
    bool Read(CameraFrame& frame) override;
    bool Endless() const override { return true; }
    CameraIntrinsics Intrinsics() const override;
    std::string Describe() const override { return "webcam " + _device; }
    float MaxZoom() const override;
    bool SetZoom(float zoom) override;
    float Zoom() const override;

    bool HasDeviceZoom() const { return _zoomMax > _zoomMin && _zoomMin > 0; }

private:
    std::string _device, _calibrationFile;
    int _index;
    ::cv::Size _requested;
    std::unique_ptr<WebcamDevice> _capture;
    bool _open = false;
    int64_t _index0 = 0;
    double _startTicks = 0.0;
    // The device's zoom control: raw range and the factor in force.
    long _zoomMin = 0, _zoomMax = 0;
    float _deviceZoom = 1.0f;
};

}  // namespace tracking::cv
