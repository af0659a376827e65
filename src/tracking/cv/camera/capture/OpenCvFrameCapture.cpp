// The capture module (morvanta-capture.so): FrameCapture on OpenCV's video readers. Built as a
// module of its own and loaded by FrameCapture::Make only when a video file or a webcam is opened.

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <opencv2/videoio.hpp>

#include "tracking/cv/camera/FrameCapture.h"

namespace tracking::cv {

namespace {

// GStreamer's warnings and criticals (a plugin it cannot load, a plugin scan that timed out on a
// busy machine) are dropped: the source says in its own sentence what failed.
void DropGStreamerLine(const gchar* domain, GLogLevelFlags level, const gchar* message,
                       gpointer data) {
    if (domain != nullptr &&
        (std::strncmp(domain, "GStreamer", 9) == 0 || std::strncmp(domain, "Gst", 3) == 0)) {
        return;
    }
    g_log_default_handler(domain, level, message, data);
}

// The video libraries print their own lines on stderr (FFmpeg's "moov atom not found" before
// our sentence about the same file). They are kept quiet unless their own debug variables ask
// for them (OPENCV_FFMPEG_DEBUG, OPENCV_FFMPEG_LOGLEVEL, GST_DEBUG).
void QuietVideoLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("OPENCV_FFMPEG_DEBUG") == nullptr) {
            ::setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);  // AV_LOG_QUIET
        }
        if (std::getenv("GST_DEBUG") == nullptr) {
            g_log_set_default_handler(DropGStreamerLine, nullptr);
        }
    });
}

int PropertyId(FrameCapture::Property property) {
    switch (property) {
        case FrameCapture::Property::FramesPerSecond:
            return ::cv::CAP_PROP_FPS;
        case FrameCapture::Property::FrameWidth:
            return ::cv::CAP_PROP_FRAME_WIDTH;
        case FrameCapture::Property::FrameHeight:
            return ::cv::CAP_PROP_FRAME_HEIGHT;
        case FrameCapture::Property::Zoom:
            return ::cv::CAP_PROP_ZOOM;
    }
    return -1;
}

class OpenCvFrameCapture : public FrameCapture {
public:
    bool OpenFile(const std::string& path) override {
        // FFmpeg first: it reads nearly everything; then GStreamer. Not CAP_ANY: that also tries
        // camera-over-USB backends, which have no business with a file (and leak when they fail).
        _capture.open(path, ::cv::CAP_FFMPEG);
        if (!_capture.isOpened()) {
            _capture.open(path, ::cv::CAP_GSTREAMER);
        }
        return _capture.isOpened();
    }
    bool OpenDevice(const std::string& node, int index) override {
        if (index >= 0) {
            _capture.open(index, ::cv::CAP_V4L2);
        } else {
            _capture.open(node, ::cv::CAP_V4L2);
        }
        return _capture.isOpened();
    }
    bool IsOpened() const override { return _capture.isOpened(); }
    bool Read(::cv::Mat& frame) override { return _capture.read(frame); }
    double Get(Property property) const override { return _capture.get(PropertyId(property)); }
    bool Set(Property property, double value) override {
        return _capture.set(PropertyId(property), value);
    }
    void Release() override { _capture.release(); }

private:
    ::cv::VideoCapture _capture;
};

}  // namespace

}  // namespace tracking::cv

extern "C" __attribute__((visibility("default"))) tracking::cv::FrameCapture*
MorvantaMakeFrameCapture(int interfaceVersion) {
    if (interfaceVersion != tracking::cv::FrameCapture::INTERFACE_VERSION) {
        return nullptr;
    }
    tracking::cv::QuietVideoLibraries();
    return new tracking::cv::OpenCvFrameCapture();
}
