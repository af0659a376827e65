#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/DigitalZoom.h"

namespace tracking::cv {

// What the image folder, video file and webcam sources share: frames made 8-bit BGR at the size
// of the first one, zoomed digitally, with the intrinsics that go with the zoom; and, for the
// sources that read through a capture, the first frame read on opening (to learn the size) and
// handed out by the first Read.
class ZoomedFrameSource : public CameraSource {
public:
    ::cv::Size FrameSize() const override { return _size; }
    CameraIntrinsics Intrinsics() const override { return _zoom.Apply(_intrinsics, _size); }
    float MaxZoom() const override { return DigitalZoom::MAX_ZOOM; }
    bool SetZoom(float zoom) override { return _zoom.Set(zoom); }
    float Zoom() const override { return _zoom.Get(); }

protected:
    // Takes the size of `first` as the frame size (scaled down to fit the frame size limits) and
    // the intrinsics for it: from
    // `calibrationFile`, or the default field of view when it is empty. False with `error` for a
    // calibration file that cannot be used.
    bool Begin(::cv::Size first, const std::string& calibrationFile, std::string& error);
    // `image` as 8-bit BGR (from grey or BGRA) at the frame size.
    void Normalise(::cv::Mat& image) const;
    // Zooms `image` into `frame`, with its index and source time.
    void Deliver(const ::cv::Mat& image, int64_t index, double seconds, CameraFrame& frame) const;

    // [SECTION] through a capture
    // How a capture hands over its next frame; false when none came.
    using Capture = std::function<bool(::cv::Mat&)>;
    // Reads the first frame on opening into the pending one, as 8-bit BGR; false when none came.
    bool ReadFirst(const Capture& capture);
    // The pending first frame, else the capture's next one normalised. False at the end or when
    // the capture fails (a damaged file, a device gone); an OpenCV exception counts as failing.
    bool ReadNext(const Capture& capture, ::cv::Mat& image);
    const ::cv::Mat& Pending() const { return _pending; }
    void DropPending() { _pending.release(); }

    ::cv::Size _size;
    CameraIntrinsics _intrinsics;
    DigitalZoom _zoom;

private:
    ::cv::Mat _pending;
};

}  // namespace tracking::cv
