#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace tracking::cv {

// Decoded frames from a video file or a V4L2 device, read by OpenCV's video readers. Those pull in
// FFmpeg, GStreamer and a few hundred libraries more, which a program that never opens a video
// file or a webcam should not load (they cost it about 130 MB and most of its start-up). So they
// live in a module of their own, morvanta-capture.so in the programs' lib/morvanta folder
// (engine::ShippedFiles::ModuleFile), loaded the first time a capture is made. Not thread-safe;
// one reader at a time, like the sources around it.
class FrameCapture {
public:
    enum class Property { FramesPerSecond, FrameWidth, FrameHeight, Zoom };

    virtual ~FrameCapture() = default;

    // A video file, through FFmpeg, else GStreamer. False when neither opens it. May throw
    // ::cv::Exception.
    virtual bool OpenFile(const std::string& path) = 0;
    // A V4L2 device: /dev/videoN by number when `index` >= 0, else the node `node`. May throw.
    virtual bool OpenDevice(const std::string& node, int index) = 0;
    virtual bool IsOpened() const = 0;
    // The next frame, decoded; false when none came. May throw.
    virtual bool Read(::cv::Mat& frame) = 0;
    // The property's value; 0 when the capture does not know it.
    virtual double Get(Property property) const = 0;
    // False when the capture refuses the value.
    virtual bool Set(Property property, double value) = 0;
    virtual void Release() = 0;

    // A new capture from the module, which the first call loads. Null with `error` naming what is
    // missing and what to do (the module not installed beside the program, or a library it needs).
    static std::unique_ptr<FrameCapture> Make(std::string& error);

    // The module's file name, and the version of this interface that the module must have been
    // built for (its entry point refuses any other).
    static constexpr const char* MODULE_NAME = "morvanta-capture.so";
    static constexpr int INTERFACE_VERSION = 1;
};

}  // namespace tracking::cv

// The module's one entry point: a new capture, or null for another interface version.
extern "C" tracking::cv::FrameCapture* MorvantaMakeFrameCapture(int interfaceVersion);
