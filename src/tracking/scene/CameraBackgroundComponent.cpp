/*
 * Reports the held tracking state for inspection, with frame -1 and a 0 by 0 picture while there
 * is none.
 */
#include "tracking/scene/CameraBackgroundComponent.h"

#include <nlohmann/json.hpp>

namespace tracking {

void CameraBackgroundComponent::Inspect(nlohmann::json& p) const {
    p["frame"] = _state ? _state->Frame() : -1;
    p["imageWidth"] = _state ? _state->Image().width : 0;
    p["imageHeight"] = _state ? _state->Image().height : 0;
}

}  // namespace tracking
