#pragma once

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

// Zooms the tracking camera with two fingers: spreading zooms in, pinching zooms out. The zoom is
// kept with its fraction; the camera receives its whole part (20 pixels of change in finger
// distance make one step). Works on the tracking system's camera device, not on the 3D view.
class PinchZoom : public engine::Component {
public:
    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    float Zoom() const { return CurrentCameraZoom; }

private:
    float CameraZoomSpeed = 0.05f;
    float CurrentCameraZoom = 0.0f;
    engine::Touch touchZero;
    engine::Touch touchOne;
    engine::Vector2 touchZeroPrevPos{0.0f};
    engine::Vector2 touchOnePrevPos{0.0f};
    float prevTouchDeltaMag = 0.0f;
    float touchDeltaMag = 0.0f;
    float deltaMagnitudediff = 0.0f;
    bool _warnedNoTracking = false;
};
