// The capture module (morvanta-capture.so): FrameCapture on OpenCV's video readers. Built as a
// module of its own and loaded by FrameCapture::Make only when a video file or a webcam is opened.

#include <opencv2/videoio.hpp>

#include "tracking/cv/camera/FrameCapture.h"

namespace tracking::cv {

namespace {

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
    return new tracking::cv::OpenCvFrameCapture();
}
