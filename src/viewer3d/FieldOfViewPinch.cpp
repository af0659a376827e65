/*
 * Zooms by scaling the camera's field of view each frame with the change in distance between two
 * fingers.
 */
#include "viewer3d/FieldOfViewPinch.h"

#include <algorithm>

#include "engine/Engine.h"

namespace {

// Fingers closer than this (pixels) give no usable ratio.
constexpr float MIN_DISTANCE = 1.0f;

}  // namespace

void FieldOfViewPinch::OnFrame() {
    const engine::Input& input = GetEngine().GetInput();
    engine::Camera* camera = _camera.Get();
    if (!camera || input.TouchCount() != 2) {
        return;
    }
    const engine::Touch& a = input.GetTouch(0);
    const engine::Touch& b = input.GetTouch(1);
    // Position minus delta is where a finger was a frame ago, so nothing has to be stored between
    // frames.
    float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    float now = glm::length(a.position - b.position);
    if (before < MIN_DISTANCE || now < MIN_DISTANCE) {
        return;
    }
    // Example: fingers moving from 100 to 125 pixels apart take 50 degrees to 40.
    float fov = camera->FieldOfView() * before / now;
    camera->SetFieldOfView(std::clamp(fov, _minFieldOfView, _maxFieldOfView));
}
