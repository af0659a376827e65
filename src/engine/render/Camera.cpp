/*
 * Reports the camera's state as JSON, for whoever inspects the component.
 */
#include "engine/render/Camera.h"

#include <nlohmann/json.hpp>

namespace engine {

void Camera::Inspect(nlohmann::json& p) const {
    p["fieldOfView"] = _fieldOfView;
    p["main"] = _isMain;
    // The key is left out while a focal length or image side is not positive, so readers must
    // expect it to be missing.
    if (_intrinsics.Valid()) {
        p["intrinsics"] = {{"fx", _intrinsics.fx},
                           {"fy", _intrinsics.fy},
                           {"cx", _intrinsics.cx},
                           {"cy", _intrinsics.cy},
                           {"width", _intrinsics.imageWidth},
                           {"height", _intrinsics.imageHeight}};
    }
}

}  // namespace engine
