/*
 * Keeps the shadow strength in range and writes the ground's settings as JSON.
 */
#include "engine/render/GroundPlane.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

void GroundPlane::SetShadowOpacity(float opacity) {
    // An opacity of 1.5 is stored as 1.
    _shadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
}

void GroundPlane::Inspect(nlohmann::json& p) const {
    p["color"] = {_color.r, _color.g, _color.b, _color.a};
    p["size"] = {_size.x, _size.y};
    p["shadowOpacity"] = _shadowOpacity;
}

}  // namespace engine
