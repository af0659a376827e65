#pragma once

namespace engine {

class Engine;

// The fixed points of the frame at which systems run, in the order they come in a frame
// (Engine.h lists the whole frame order). SceneChanged and Shutdown are not every frame: the first
// runs after a scene load was applied, the second once, when the engine shuts down.
enum class SystemSlot {
    PreUpdate,     // after input, before the components' per-frame calls
    Animate,       // after the routine steps whose wait ended
    Mix,           // after animation
    UiInput,       // UI hit testing of this frame's taps, before the immediate-mode GUI calls
    Draw,          // after the GUI calls; UI on top
    SceneChanged,  // after a scene load was applied and its components were created
    Shutdown,      // on a clean quit, before the scenes are destroyed
};

// A part of the engine that runs at fixed slots of every frame (tracking, animation, audio, UI
// input, drawing). Systems are added by the runner or by the modules that provide them; a system
// overrides the calls of the slots it runs in. Within one slot, systems run in the order they
// were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PreUpdate(Engine& /*engine*/) {}     // SystemSlot::PreUpdate
    virtual void Animate(Engine& /*engine*/) {}       // SystemSlot::Animate
    virtual void Mix(Engine& /*engine*/) {}           // SystemSlot::Mix
    virtual void UiInput(Engine& /*engine*/) {}       // SystemSlot::UiInput
    virtual void Draw(Engine& /*engine*/) {}          // SystemSlot::Draw
    virtual void SceneChanged(Engine& /*engine*/) {}  // SystemSlot::SceneChanged
    virtual void Shutdown(Engine& /*engine*/) {}      // SystemSlot::Shutdown

    // Runs this system's call of that slot.
    void RunSlot(SystemSlot slot, Engine& engine);
};

}  // namespace engine
