#pragma once

#include <string>

#include <opencv2/videoio.hpp>

#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/DigitalZoom.h"

namespace tracking::cv {

// The frames of a video file, decoded through OpenCV by FFmpeg (or GStreamer where FFmpeg fails).
// Source time comes from the file's frame rate (30 per second when it gives none). Zoom is digital.
class VideoFileCameraSource : public CameraSource {
public:
    // `calibrationFile` empty: a 60 degree horizontal field of view.
    explicit VideoFileCameraSource(std::string path, std::string calibrationFile = {});

    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return _open; }
    bool Read(CameraFrame& frame) override;
    ::cv::Size FrameSize() const override { return _size; }
    CameraIntrinsics Intrinsics() const override { return _zoom.Apply(_intrinsics, _size); }
    std::string Describe() const override { return "video file " + _path; }
    float MaxZoom() const override { return DigitalZoom::MAX_ZOOM; }
    bool SetZoom(float zoom) override { return _zoom.Set(zoom); }
    float Zoom() const override { return _zoom.Get(); }

    double FramesPerSecond() const { return _fps; }

private:
    std::string _path, _calibrationFile;
    ::cv::VideoCapture _capture;
    bool _open = false;
    ::cv::Mat _pending;  // the first frame, read on opening to learn the size
    int64_t _index = 0;
    double _fps = 30.0;
    ::cv::Size _size;
    CameraIntrinsics _intrinsics;
    DigitalZoom _zoom;
};

}  // namespace tracking::cv
