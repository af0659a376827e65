/*
 * Derives a light's world direction from its object's rotation and writes its settings as JSON.
 */
#include "engine/render/Light.h"

#include <nlohmann/json.hpp>

#include "engine/Transform.h"

namespace engine {

const char* LightTypeName(LightType type) {
    switch (type) {
        case LightType::Directional:
            return "directional";
        case LightType::Ambient:
            return "ambient";
    }
    // Reached only by a value outside the enumerators, as both return above.
    return "directional";
}

Vector3 Light::Direction() const {
    return glm::normalize(GetTransform().Rotation() * Vector3(0.0f, 0.0f, -1.0f));
}

void Light::Inspect(nlohmann::json& p) const {
    p["lightType"] = LightTypeName(_type);
    p["color"] = {_color.r, _color.g, _color.b, _color.a};
    p["intensity"] = _intensity;
    // An ambient light has no direction, so its JSON lacks the key.
    if (_type == LightType::Directional) {
        Vector3 d = Direction();
        p["direction"] = {d.x, d.y, d.z};
    }
}

}  // namespace engine
