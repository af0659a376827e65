#pragma once

#include <memory>

#include "engine/EngineSystem.h"
#include "engine/Ref.h"
#include "tracking/TrackingSystem.h"

namespace tracking {

class TrackingDriver;

// The engine's hold on the tracking system (the phone's tracking package): the one instance the
// AR components reach through Engine::GetSystem<TrackingService>(). The runner chooses the
// implementation (scripted, or the real tracker on a camera source).
//
// In the PreUpdate slot of every frame (after input, before the components' per-frame calls) it
// refreshes the tracking state once, while the active scene holds a TrackingDriver, and then lets
// that driver look at the result. Tracking messages go to the engine's debug log.
class TrackingService : public engine::EngineSystem {
public:
    TrackingService(engine::Engine& engine, std::unique_ptr<TrackingSystem> system);

    TrackingSystem& System() { return *_system; }
    // Puts another tracking system in place (the runner's choice), before the AR scene opens.
    void Replace(std::unique_ptr<TrackingSystem> system);

    void PreUpdate(engine::Engine& engine) override;
    void SceneChanged(engine::Engine& engine) override;
    void Shutdown(engine::Engine& engine) override;

private:
    void ConnectLog();

    engine::Engine& _engine;
    std::unique_ptr<TrackingSystem> _system;
    // The active scene's driver, looked up after each scene load (and again if it goes).
    engine::Ref<TrackingDriver> _driver;
    bool _lookedUp = false;
};

}  // namespace tracking
