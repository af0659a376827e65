#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class LightType {
    Directional,  // parallel rays along its object's −Z axis, like the sun
    Ambient,      // the same light from every side
};

const char* LightTypeName(LightType type);

// A light of the scene, plain data the renderer reads each frame: what kind, its colour and how
// strong it is. A directional light shines along the −Z axis of its object (the way a camera
// looks), so turning the object turns the light; its position does not matter.
class Light : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    LightType Type() const { return _type; }
    void SetType(LightType type) { _type = type; }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    // A factor on the colour; 0 is off. Never negative.
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity < 0.0f ? 0.0f : intensity; }

    // The world direction the light travels in (unit length): its object's −Z axis.
    Vector3 Direction() const;

private:
    LightType _type = LightType::Directional;
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    float _intensity = 1.0f;
};

}  // namespace engine
