#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/render/Camera.h"

// Two-finger zoom of the 3D view: while exactly two fingers are on the screen, the camera's
// vertical field of view changes by the ratio of the fingers' distance in the previous frame to
// their distance now, held between the two limits. Spreading the fingers narrows it (the model
// comes closer), pinching widens it. The desktop runner turns the mouse wheel into this gesture.
class FieldOfViewPinch : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<engine::Camera> _camera;
    float _minFieldOfView = 20.0f;  // degrees
    float _maxFieldOfView = 60.0f;

    void OnFrame() override;
};
