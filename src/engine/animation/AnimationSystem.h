#pragma once

#include "engine/EngineSystem.h"

namespace engine {

// Steps every animation controller on an active object once a frame, with the scaled frame time
// (so a time scale of 0 holds every pose), in the animation point of the frame.
class AnimationSystem : public EngineSystem {
public:
    void Animate(Engine& engine) override;
};

}  // namespace engine
