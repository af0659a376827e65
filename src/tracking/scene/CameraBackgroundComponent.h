#pragma once

#include <memory>

#include "engine/Component.h"
#include "tracking/TrackingState.h"

namespace tracking {

// The camera picture behind the 3D content. The tracking driver hands it the tracking state of
// each frame; the renderer draws that state's picture, filling the screen the way the AR camera's
// projection does (see engine::Camera), so that posed models line up with their cards.
class CameraBackgroundComponent : public engine::Component {
public:
    void Draw(std::shared_ptr<const TrackingState> state) { _state = std::move(state); }

    // The state last handed over; null before the first.
    const std::shared_ptr<const TrackingState>& State() const { return _state; }
    // Its picture; null before the first state.
    const CameraImage* Image() const { return _state ? &_state->Image() : nullptr; }

    void Inspect(nlohmann::json& properties) const override;

private:
    std::shared_ptr<const TrackingState> _state;
};

}  // namespace tracking
