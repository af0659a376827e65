#pragma once

namespace engine {

class Engine;

// A part of the engine that runs at fixed points of every frame (animation, audio, UI input,
// drawing). Systems are added by the runner or by the modules that provide them, and run in the
// order they were added within each point.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PreUpdate(Engine& /*engine*/) {}     // after input, before per-frame calls
    virtual void Animate(Engine& /*engine*/) {}       // after routine steps
    virtual void Mix(Engine& /*engine*/) {}           // after animation
    virtual void UiInput(Engine& /*engine*/) {}       // UI hit testing of this frame's taps
    virtual void Draw(Engine& /*engine*/) {}          // after the GUI pass; UI on top
    virtual void SceneChanged(Engine& /*engine*/) {}  // after a load was applied
    virtual void Shutdown(Engine& /*engine*/) {}
};

}  // namespace engine
