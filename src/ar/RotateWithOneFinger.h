#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

// Turns a dinosaur on its card with one finger dragged sideways and resizes it with two fingers.
// The accumulated turn and size live in `_savedRotate`, which the model copies, so they survive
// the card leaving and coming back. No per-frame call of its own: the tracking driver calls
// RotateWithFingetMethod once a frame for every card in view.
class RotateWithOneFinger : public engine::Component {
public:
    static constexpr float MIN_SCALE = 0.25f;
    static constexpr float MAX_SCALE = 2.75f;

    // [SECTION] editor values
    engine::Ref<engine::SceneObject> _savedRotate;  // the transform that keeps turn and size

    // `item`: the dinosaur model (the target object's first child). A one-finger drag turns
    // `_savedRotate` about its own up axis by dx × −2 × frame time degrees and gives the model its
    // world rotation; a two-finger move (the second finger moving) changes the size by
    // frame time × (change of the finger distance) × 0.05 and gives the model its local scale.
    void RotateWithFingetMethod(engine::Transform& item);

    // The size step: x decides the clamp; an x of exactly MIN_SCALE or MAX_SCALE is inside.
    // Inside the bounds every axis gets `delta`; at a bound all three axes take the bound.
    static engine::Vector3 ScaledBy(engine::Vector3 scale, float delta);

    void Inspect(nlohmann::json& properties) const override;
};
