#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "tracking/cv/camera/WebcamDevice.h"

namespace tracking_test {

// A webcam that runs everywhere: a recorded MJPEG stream (JPEG frames, as UVC cameras send
// them) decoded per frame as OpenCV's V4L2 capture decodes MJPEG, behind the same device
// interface the webcam source reads the real camera through. Like a V4L2 driver it offers a few
// frame sizes and picks the nearest to the one asked for; it can have a zoom control, fail to
// open, open without ever delivering, or be unplugged after some frames.
class RecordedWebcam : public tracking::cv::WebcamDevice {
public:
    struct Log {
        ::cv::Size asked;    // the size the source asked for
        std::string node;    // the node or number it opened
        double zoom = -1.0;  // the last raw zoom set
        int reads = 0;
    };

    // `modes`: for each frame size offered, its recorded JPEG frames (played in a loop).
    explicit RecordedWebcam(std::map<std::pair<int, int>, std::vector<std::vector<uchar>>> modes,
                            std::shared_ptr<Log> log)
        : _modes(std::move(modes)), _log(std::move(log)) {}

    bool opens = true;              // false: the device cannot be opened
    int unplugAfter = -1;           // frames delivered before it is gone; -1: never
    long zoomMin = 0, zoomMax = 0;  // the zoom control's range; 0, 0: none

    bool Open(const std::string& node, int index, ::cv::Size requested) override {
        _log->node = index >= 0 ? "#" + std::to_string(index) : node;
        _log->asked = requested;
        if (!opens) {
            return false;
        }
        // The offered size nearest to the one asked for, as drivers choose.
        long best = -1;
        for (const auto& [size, frames] : _modes) {
            const long d =
                std::labs(size.first - requested.width) + std::labs(size.second - requested.height);
            if (best < 0 || d < best) {
                best = d;
                _mode = &frames;
            }
        }
        _next = 0;
        _open = true;
        return true;
    }
    bool IsOpened() const override { return _open; }
    bool Read(::cv::Mat& frame) override {
        if (!_open || _mode == nullptr || _mode->empty() ||
            (unplugAfter >= 0 && _log->reads >= unplugAfter)) {
            return false;
        }
        ++_log->reads;
        frame = ::cv::imdecode((*_mode)[_next++ % _mode->size()], ::cv::IMREAD_UNCHANGED);
        return !frame.empty();
    }
    void Release() override { _open = false; }
    bool ZoomRange(long& minimum, long& maximum) override {
        minimum = zoomMin;
        maximum = zoomMax;
        return zoomMax > zoomMin;
    }
    bool SetZoom(double raw) override {
        if (!(zoomMax > zoomMin) || raw < zoomMin || raw > zoomMax) {
            return false;
        }
        _log->zoom = raw;
        return true;
    }

private:
    std::map<std::pair<int, int>, std::vector<std::vector<uchar>>> _modes;
    std::shared_ptr<Log> _log;
    const std::vector<std::vector<uchar>>* _mode = nullptr;
    size_t _next = 0;
    bool _open = false;
};

}  // namespace tracking_test
