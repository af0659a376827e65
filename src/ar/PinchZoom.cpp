/*
 * Turns the frame-to-frame change in the distance between two touches into a clamped camera zoom,
 * doing nothing unless exactly two fingers are down.
 */
#include "ar/PinchZoom.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "tracking/scene/TrackingService.h"

void PinchZoom::OnFrame() {
    const engine::Input& input = GetEngine().GetInput();
    if (input.TouchCount() != 2) {
        return;
    }
    auto* service = GetEngine().GetSystem<tracking::TrackingService>();
    if (service == nullptr) {
        if (!_warnedNoTracking) {
            GetEngine().GetLog().Error("PinchZoom: the app has no tracking system; no zoom");
            _warnedNoTracking = true;
        }
        return;
    }
    tracking::CameraDevice& camera = service->System().Camera();

    touchZero = input.GetTouch(0);
    touchOne = input.GetTouch(1);
    touchZeroPrevPos = touchZero.position - touchZero.deltaPosition;
    touchOnePrevPos = touchOne.position - touchOne.deltaPosition;
    prevTouchDeltaMag = glm::length(touchZeroPrevPos - touchOnePrevPos);
    touchDeltaMag = glm::length(touchZero.position - touchOne.position);
    deltaMagnitudediff = touchDeltaMag - prevTouchDeltaMag;
    // Spreading from 200 to 240 pixels adds 40 × 0.05 = 2 to the zoom.
    CurrentCameraZoom = CurrentCameraZoom + deltaMagnitudediff * CameraZoomSpeed;

    const float maxZoom = camera.MaxZoom();
    if (CurrentCameraZoom < 0.0f) {
        CurrentCameraZoom = 0.0f;
    } else if (CurrentCameraZoom > maxZoom) {
        CurrentCameraZoom = maxZoom;
    }
    // Only the sent value is truncated. Two frames of 10 pixels add 0.5 each and together reach a
    // whole step, which would be lost if the stored zoom were cut.
    camera.SetZoom(std::trunc(CurrentCameraZoom));
}

void PinchZoom::Inspect(nlohmann::json& p) const {
    p["zoom"] = CurrentCameraZoom;
}
