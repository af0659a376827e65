/*
 * Stands in for a camera: Open sets a flag that Read checks, and Read passes a running index to
 * the maker and fills the frame from the image it returns. The public fields let a test count
 * openings and set or inspect the zoom.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tracking/cv/camera/CameraSource.h"

namespace tracking_test {

// A camera source for tests: frames from a function (null image = end), an Open that can be
// told to fail, and a recorded zoom.
class FrameListSource : public tracking::cv::CameraSource {
public:
    using Maker = std::function<::cv::Mat(int64_t index)>;

    explicit FrameListSource(Maker maker, ::cv::Size size = {640, 480})
        : _maker(std::move(maker)), _size(size) {}

    // Takes effect at the next Open; an empty error lets Open succeed again.
    void FailOpen(std::string error) { _openError = std::move(error); }

    bool Open(std::string& error) override {
        // Counted before the failure check, so refused attempts count too.
        ++opens;
        if (!_openError.empty()) {
            error = _openError;
            return false;
        }
        _open = true;
        return true;
    }
    // The frame index is kept, so reopening carries on where reading stopped.
    void Close() override { _open = false; }
    bool IsOpen() const override { return _open; }
    bool Read(tracking::cv::CameraFrame& frame) override {
        if (!_open) {
            return false;
        }
        ::cv::Mat image = _maker(_next);
        // The index does not advance here, so another Read asks for the same frame again.
        if (image.empty()) {
            return false;
        }
        frame.image = image;
        frame.index = _next;
        // Time at 30 frames per second: frame 45 is at 1.5 s.
        frame.seconds = _next / 30.0;
        frame.truth.clear();
        ++_next;
        return true;
    }
    ::cv::Size FrameSize() const override { return _size; }
    tracking::cv::CameraIntrinsics Intrinsics() const override { return {}; }
    std::string Describe() const override { return "test frames"; }
    float MaxZoom() const override { return maxZoom; }
    bool SetZoom(float value) override {
        zoom = value;
        return true;
    }
    float Zoom() const override { return zoom; }

    int opens = 0;
    float maxZoom = 4.0f;
    float zoom = 1.0f;

private:
    Maker _maker;
    ::cv::Size _size;
    std::string _openError;
    bool _open = false;
    int64_t _next = 0;
};

}  // namespace tracking_test
