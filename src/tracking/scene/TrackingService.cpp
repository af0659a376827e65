/*
 * Holds the tracking system, routes its messages into the engine log and drives its refresh.
 * PreUpdate finds the scene's driver, refreshes the system and then passes it to the driver;
 * SceneChanged only clears the lookup flag, so the search itself waits for the next PreUpdate.
 */
#include "tracking/scene/TrackingService.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "tracking/scene/TrackingDriver.h"

namespace tracking {

TrackingService::TrackingService(engine::Engine& engine, std::unique_ptr<TrackingSystem> system)
    : _engine(engine), _system(std::move(system)) {
    ConnectLog();
}

void TrackingService::Replace(std::unique_ptr<TrackingSystem> system) {
    _system = std::move(system);
    ConnectLog();
}

// Has to run for each system put in place, because the sink is set on the system and not on the
// service; `_system` must not be null here. The sink keeps a bare pointer to the log, so the log
// must outlive it.
void TrackingService::ConnectLog() {
    engine::Log* log = &_engine.GetLog();
    _system->SetMessageSink([log](TrackingMessageLevel level, const std::string& text) {
        switch (level) {
            case TrackingMessageLevel::Info:
                log->Info("Tracking: " + text);
                break;
            case TrackingMessageLevel::Warning:
                log->Warning("Tracking: " + text);
                break;
            case TrackingMessageLevel::Error:
                log->Error("Tracking: " + text);
                break;
        }
    });
}

void TrackingService::PreUpdate(engine::Engine& engine) {
    if (!_lookedUp || _driver.IsDestroyed()) {
        _driver = engine.FindComponent<TrackingDriver>();
        _lookedUp = true;
    }
    TrackingDriver* driver = _driver.Get();
    // An inactive driver pauses the refresh itself, not just AfterRefresh.
    if (driver == nullptr || !driver->Object().ActiveInHierarchy()) {
        return;
    }
    // A phone's camera turns with it: its picture stands as the screen does.
    _system->Camera().SetUpright(engine.GetScreen().Height() > engine.GetScreen().Width());
    _system->Refresh();
    driver->AfterRefresh(*_system);
}

void TrackingService::SceneChanged(engine::Engine& /*engine*/) {
    _lookedUp = false;
}

void TrackingService::Shutdown(engine::Engine& /*engine*/) {
    // The scene's own shutdown has stopped camera and tracker; release the camera in any case.
    _system->Camera().Stop();
}

}  // namespace tracking
