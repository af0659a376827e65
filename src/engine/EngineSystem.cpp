/*
 * Turns a slot value into the matching virtual call, so the engine can run every system alike; a
 * slot that a system doesn't override does nothing.
 */
#include "engine/EngineSystem.h"

namespace engine {

void EngineSystem::RunSlot(SystemSlot slot, Engine& engine) {
    // Without a case here, a new slot would silently reach no system.
    switch (slot) {
        case SystemSlot::PreUpdate:
            PreUpdate(engine);
            break;
        case SystemSlot::Animate:
            Animate(engine);
            break;
        case SystemSlot::Mix:
            Mix(engine);
            break;
        case SystemSlot::UiInput:
            UiInput(engine);
            break;
        case SystemSlot::Draw:
            Draw(engine);
            break;
        case SystemSlot::SceneChanged:
            SceneChanged(engine);
            break;
        case SystemSlot::Shutdown:
            Shutdown(engine);
            break;
    }
}

}  // namespace engine
