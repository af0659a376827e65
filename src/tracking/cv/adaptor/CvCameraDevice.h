#pragma once

#include <string>

#include "tracking/CameraDevice.h"
#include "tracking/cv/camera/CameraSource.h"

namespace tracking::cv {

// The camera device on top of a camera source. Zoom steps map to the source's magnification:
// step s is 1 + s / STEPS_PER_MAGNIFICATION times, so a source zooming up to 4× offers 30 steps.
class CvCameraDevice : public CameraDevice {
public:
    static constexpr float STEPS_PER_MAGNIFICATION = 10.0f;

    // `source` may be null (no camera configured); it must outlive the device.
    explicit CvCameraDevice(CameraSource* source) : _source(source) {}

    int Start() override;
    void Stop() override;
    bool IsStarted() const override { return _started; }
    std::string LastError() const override { return _lastError; }
    float MaxZoom() const override;
    bool SetZoom(float zoom) override;
    float Zoom() const override { return _zoom; }
    // The source's intrinsics at its frame size (a 60° horizontal view when it reports none).
    ImageIntrinsics Intrinsics() const override;

    CameraSource* Source() const { return _source; }

private:
    CameraSource* _source;
    bool _started = false;
    std::string _lastError;
    float _zoom = 0.0f;
};

}  // namespace tracking::cv
