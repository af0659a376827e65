#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// Pinhole intrinsics of a camera source, in pixels of the frames it delivers.
struct CameraIntrinsics {
    double fx = 0.0, fy = 0.0, cx = 0.0, cy = 0.0;
    std::vector<double> distortion;  // OpenCV order (k1, k2, p1, p2[, k3]); empty = none
};

// Where a card really is in a frame; only sources that draw their own frames know it.
struct GroundTruth {
    std::string target;                    // target name, e.g. "trex"
    std::array<::cv::Point2f, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    bool visible = true;                   // false while occluded or out of frame
};

struct CameraFrame {
    ::cv::Mat image;       // 8-bit BGR
    int64_t index = 0;     // from 0, in delivery order
    double seconds = 0.0;  // source time of the frame
    std::vector<GroundTruth> truth;
};

// [SECTION] frame size limits
// The frames a source delivers are 32 to 4096 pixels a side and at most 3840x2160 (8294400)
// pixels in all: larger ones track no better and cost hundreds of megabytes a frame. A size asked
// for beyond that is refused; frames of a file or device beyond it are scaled down to fit.
inline constexpr int MIN_FRAME_SIDE = 32;
inline constexpr int MAX_FRAME_SIDE = 4096;
inline constexpr int64_t MAX_FRAME_PIXELS = int64_t(3840) * 2160;

inline bool FrameSizeAllowed(::cv::Size size) {
    return size.width >= MIN_FRAME_SIDE && size.height >= MIN_FRAME_SIDE &&
           size.width <= MAX_FRAME_SIDE && size.height <= MAX_FRAME_SIDE &&
           int64_t(size.width) * size.height <= MAX_FRAME_PIXELS;
}

// `size` scaled down, keeping its shape, to the largest size within the limits; `size` itself
// when it is within them already.
inline ::cv::Size FitFrameSize(::cv::Size size) {
    double scale = 1.0;
    scale = std::min(scale, double(MAX_FRAME_SIDE) / std::max(1, size.width));
    scale = std::min(scale, double(MAX_FRAME_SIDE) / std::max(1, size.height));
    const double pixels = double(size.width) * size.height;
    if (pixels * scale * scale > double(MAX_FRAME_PIXELS)) {
        scale = std::sqrt(double(MAX_FRAME_PIXELS) / pixels);
    }
    if (scale >= 1.0) {
        return size;
    }
    return {std::max(1, int(std::floor(size.width * scale))),
            std::max(1, int(std::floor(size.height * scale)))};
}

// The sentence that states the limits, for refusals.
inline constexpr const char* FRAME_SIZE_LIMITS =
    "32x32 to 4096x4096 and at most 3840x2160 (8294400) pixels in all";

// One source of camera frames: a webcam, a video file, a folder of images or the virtual camera.
// Not thread-safe; one reader at a time.
class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Opens the device or file. On failure returns false and sets `error` to a sentence that names
    // the source and what to do.
    virtual bool Open(std::string& error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Reads the next frame. False at the end of a file source, or when the device is gone.
    virtual bool Read(CameraFrame& frame) = 0;
    // True for a source that never ends by itself (a webcam, the virtual camera without a frame
    // count): a reader that must stop sets its own limit.
    virtual bool Endless() const { return false; }

    virtual ::cv::Size FrameSize() const = 0;
    virtual CameraIntrinsics Intrinsics() const = 0;
    // A human-readable description, e.g. "webcam /dev/video0" or "virtual camera".
    virtual std::string Describe() const = 0;
    // Why an open source gives no pictures, in words for the app's screen (see
    // CameraDevice::Problem); empty while it delivers them or cannot tell.
    virtual std::string Problem() const { return {}; }

    // Whether the screen showing its pictures stands upright (see CameraDevice::SetUpright). A
    // source fixed to the phone turns its pictures with it; the default (a webcam, a file) keeps
    // them as they are.
    virtual void SetUpright(bool upright) { (void)upright; }

    // Zoom: the device's own where it has one, else a digital zoom (crop and scale). 1 = no zoom.
    virtual float MaxZoom() const = 0;
    virtual bool SetZoom(float zoom) = 0;
    virtual float Zoom() const = 0;
};

// SOURCE as every command of ours takes it: a folder (its images in name order), a video file,
// "/dev/videoN" or "webcam:N", or "virtual". Returns null and sets `error` for a SOURCE that names
// nothing usable (the source is not opened here).
std::unique_ptr<CameraSource> MakeCameraSource(const std::string& source, std::string& error);

}  // namespace tracking::cv
