#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A flat ground for models to stand on, plain data the renderer reads: a disc (the ellipse that
// fills a rectangle) in its object's local X–Z plane (y = 0), centred on the object and facing +Y,
// in one colour, its rim fading out. The
// renderer darkens it under the models that stand on it (a soft contact shadow) by up to
// `ShadowOpacity`.
class GroundPlane : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    // Width along the object's X axis and depth along its Z axis, in scene units (metres).
    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size) { _size = size; }
    // How dark the contact shadow is right under a model, in [0, 1]; 0 draws none.
    float ShadowOpacity() const { return _shadowOpacity; }
    void SetShadowOpacity(float opacity);

private:
    Color _color{0.86f, 0.78f, 0.60f, 1.0f};
    Vector2 _size{10.0f, 10.0f};
    float _shadowOpacity = 0.35f;
};

}  // namespace engine
