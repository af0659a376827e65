#pragma once

#include <memory>
#include <string>

#include "tracking/cv/camera/FrameCapture.h"
#include "tracking/cv/camera/ZoomedFrameSource.h"

namespace tracking::cv {

// The frames of a video file, decoded through OpenCV by FFmpeg (or GStreamer where FFmpeg fails)
// in the capture module (FrameCapture), which opening the first video file loads. Source time comes
// from the file's frame rate (30 per second when it gives none). Zoom is digital.
class VideoFileCameraSource : public ZoomedFrameSource {
public:
    // `calibrationFile` empty: a 60 degree horizontal field of view.
    explicit VideoFileCameraSource(std::string path, std::string calibrationFile = {});

    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override { return _open; }
    bool Read(CameraFrame& frame) override;
    std::string Describe() const override { return "video file " + _path; }

    double FramesPerSecond() const { return _fps; }

private:
    std::string _path, _calibrationFile;
    std::unique_ptr<FrameCapture> _capture;  // made on opening
    bool _open = false;
    int64_t _index = 0;
    double _fps = 30.0;
};

}  // namespace tracking::cv
