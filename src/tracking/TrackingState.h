#pragma once

#include <cstdint>
#include <memory>

#include "tracking/CameraImage.h"
#include "tracking/TrackingResult.h"

namespace tracking {

// What the tracker saw in one camera frame: the frame's picture and the targets found in it.
// Immutable once made; shared by whoever holds it.
class TrackingState {
public:
    TrackingState() : _image(std::make_shared<CameraImage>()) {}
    TrackingState(int64_t frame, double seconds, std::shared_ptr<const CameraImage> image,
                  TrackingResult result)
        : _frame(frame),
          _seconds(seconds),
          _image(image ? std::move(image) : std::make_shared<CameraImage>()),
          _result(std::move(result)) {}

    // Index of the camera frame this state was computed from (from 0), -1 when there was none.
    int64_t Frame() const { return _frame; }
    // Time of that frame on the camera's clock, in seconds.
    double Seconds() const { return _seconds; }
    // The camera picture; empty when no frame has arrived yet.
    const CameraImage& Image() const { return *_image; }
    std::shared_ptr<const CameraImage> SharedImage() const { return _image; }
    const TrackingResult& Result() const { return _result; }

private:
    int64_t _frame = -1;
    double _seconds = 0.0;
    std::shared_ptr<const CameraImage> _image;
    TrackingResult _result;
};

}  // namespace tracking
