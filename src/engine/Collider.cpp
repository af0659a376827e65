/*
 * Writes a collider's enabled flag, centre and size into JSON, vectors as x, y, z arrays.
 */
#include "engine/Collider.h"

#include <nlohmann/json.hpp>

namespace engine {

void Collider::Inspect(nlohmann::json& p) const {
    p["enabled"] = _enabled;
    p["center"] = {_center.x, _center.y, _center.z};
    p["size"] = {_size.x, _size.y, _size.z};
}

}  // namespace engine
