/*
 * Holds the frame handling that a capturing source builds on: colour conversion, sizing, digital
 * zoom and one frame of look-ahead. A source calls ReadFirst, passes that frame's size to Begin,
 * and then loops over ReadNext and Deliver.
 */
#include "tracking/cv/camera/ZoomedFrameSource.h"

#include <opencv2/imgproc.hpp>

#include "tracking/cv/camera/SourceIntrinsics.h"

namespace tracking::cv {

namespace {

void ToBgr(::cv::Mat& image) {
    if (image.type() != CV_8UC3) {
        ::cv::Mat bgr;
        ::cv::cvtColor(image, bgr,
                       image.channels() == 1 ? ::cv::COLOR_GRAY2BGR : ::cv::COLOR_BGRA2BGR);
        image = bgr;
    }
}

}  // namespace

bool ZoomedFrameSource::Begin(::cv::Size first, const std::string& calibrationFile,
                              std::string& error) {
    _size = FitFrameSize(first);
    return SourceIntrinsics::ForSource(calibrationFile, _size, _intrinsics, error);
}

void ZoomedFrameSource::Normalise(::cv::Mat& image) const {
    ToBgr(image);
    if (image.size() != _size) {
        ::cv::resize(image, image, _size, 0, 0, ::cv::INTER_AREA);
    }
}

void ZoomedFrameSource::Deliver(const ::cv::Mat& image, int64_t index, double seconds,
                                CameraFrame& frame) const {
    _zoom.Apply(image, frame.image);
    frame.index = index;
    frame.seconds = seconds;
    // The caller may reuse a frame that still holds truth from another source.
    frame.truth.clear();
}

bool ZoomedFrameSource::ReadFirst(const Capture& capture) {
    _pending.release();
    capture(_pending);
    if (_pending.empty()) {
        return false;
    }
    // Only the colour is converted, since Begin sets _size later. Exceptions from the capture pass
    // through to the caller here.
    ToBgr(_pending);
    return true;
}

bool ZoomedFrameSource::ReadNext(const Capture& capture, ::cv::Mat& image) {
    if (!_pending.empty()) {
        image = _pending;
        // Drops only this reference; `image` still holds the pixels.
        _pending.release();
        return true;
    }
    try {
        if (!capture(image) || image.empty()) {
            return false;
        }
    } catch (const ::cv::Exception&) {
        // A capture that throws looks the same to the caller as one with no more frames.
        return false;
    }
    Normalise(image);
    return true;
}

}  // namespace tracking::cv
