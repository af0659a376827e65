// The webcam device on OpenCV's V4L2 capture, from the capture module.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tracking/cv/camera/FrameCapture.h"
#include "tracking/cv/camera/WebcamDevice.h"

#if __has_include(<linux/videodev2.h>)
#include <linux/videodev2.h>
#define MORVANTA_HAS_V4L2_HEADER 1
#endif

namespace tracking::cv {

namespace {

// Forwards to a FrameCapture that Available creates on first use. Until that has succeeded,
// IsOpened, Read and SetZoom return false and Release does nothing, so each of them may be called
// before Open.
class V4l2WebcamDevice : public WebcamDevice {
public:
    bool Available(std::string& error) override {
        // An existing capture is reused; after a failed attempt the pointer is still null, so the
        // next call tries again.
        if (!_capture) {
            _capture = FrameCapture::Make(error);
        }
        return _capture != nullptr;
    }
    bool Open(const std::string& node, int index, ::cv::Size requested) override {
        // Kept for ZoomRange, which opens the same node itself.
        _node = node;
        std::string missing;
        if (!Available(missing)) {
            return false;
        }
        const bool opened = _capture->OpenDevice(node, index);
        // The size is requested only once the device is open. The results of Set are ignored, so
        // Open can succeed with another size than requested; callers should go by the frames they
        // read.
        if (opened && requested.width > 0 && requested.height > 0) {
            _capture->Set(FrameCapture::Property::FrameWidth, requested.width);
            _capture->Set(FrameCapture::Property::FrameHeight, requested.height);
        }
        return opened;
    }
    bool IsOpened() const override { return _capture && _capture->IsOpened(); }
    bool Read(::cv::Mat& frame) override {
        // An empty image counts as a failed read even when the capture reports success.
        return _capture && _capture->Read(frame) && !frame.empty();
    }
    void Release() override {
        if (_capture) {
            _capture->Release();
        }
    }

    // OpenCV sets and reads the zoom control but does not tell its range; V4L2 does.
    bool ZoomRange(long& minimum, long& maximum) override {
#ifdef MORVANTA_HAS_V4L2_HEADER
        // A separate descriptor for this one query, closed again before the result is used; the
        // capture's own handle is not touched.
        const int fd = ::open(_node.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        v4l2_queryctrl query{};
        query.id = V4L2_CID_ZOOM_ABSOLUTE;
        const bool ok = ::ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0 &&
                        (query.flags & V4L2_CTRL_FLAG_DISABLED) == 0;
        ::close(fd);
        // The outputs change only if the driver knows the control and has not disabled it.
        if (ok) {
            minimum = query.minimum;
            maximum = query.maximum;
        }
        return ok;
#else
        (void)minimum;
        (void)maximum;
        return false;
#endif
    }
    bool SetZoom(double raw) override {
        return _capture && _capture->Set(FrameCapture::Property::Zoom, raw);
    }

private:
    std::string _node;
    std::unique_ptr<FrameCapture> _capture;  // made by the first Available
};

}  // namespace

std::unique_ptr<WebcamDevice> MakeV4l2WebcamDevice() {
    return std::make_unique<V4l2WebcamDevice>();
}

}  // namespace tracking::cv
