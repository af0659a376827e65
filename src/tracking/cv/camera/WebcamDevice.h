#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace tracking::cv {

// The capture device behind a webcam source: a V4L2 camera through OpenCV (in the capture module,
// FrameCapture) on a real machine, a recorded stream in tests. It only opens, negotiates the frame
// size, delivers decoded frames and works the zoom control; the source does everything around it
// (checks with sentences, frame size, zoom mapping, time stamps), so the same source code runs
// against either.
class WebcamDevice {
public:
    virtual ~WebcamDevice() = default;

    // Whether devices can be opened at all, asked before the first Open; false with `error` naming
    // what is missing (the real device: the capture module, loaded here).
    virtual bool Available(std::string& error) {
        (void)error;
        return true;
    }

    // Opens the device (`index` >= 0: /dev/videoN by number, else the node `node`) and asks for
    // frames of `requested` (empty: the device's own choice); the device may deliver another
    // size. False when it cannot be opened. May throw ::cv::Exception.
    virtual bool Open(const std::string& node, int index, ::cv::Size requested) = 0;
    virtual bool IsOpened() const = 0;
    // The next frame, decoded (BGR, grey or BGRA); false when none came. May throw.
    virtual bool Read(::cv::Mat& frame) = 0;
    virtual void Release() = 0;

    // The absolute zoom control's raw range (units proportional to the focal length); false when
    // the device has none.
    virtual bool ZoomRange(long& minimum, long& maximum) = 0;
    // Sets the zoom control to `raw`; false when the device refuses.
    virtual bool SetZoom(double raw) = 0;
};

// The real device: OpenCV's V4L2 capture from the capture module, with the zoom range from V4L2
// itself. Making it loads nothing; Available loads the module.
std::unique_ptr<WebcamDevice> MakeV4l2WebcamDevice();

}  // namespace tracking::cv
