/*
 * Watches the device orientation from a routine started in OnStart, comparing each reading with
 * the last one kept in _orientation. A change goes out through the static event, so subscribers
 * need no reference to the component but must unsubscribe by owner.
 */
#include "ar/DeviceOrientationManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

void OrientationChangeEvent::Unsubscribe(const void* owner) {
    std::erase_if(_handlers, [owner](const Entry& e) { return e.owner == owner; });
}

void OrientationChangeEvent::Raise(engine::DeviceOrientation orientation) const {
    // A copy: a handler may unsubscribe while the event is raised.
    std::vector<Entry> handlers = _handlers;
    // A handler removed by an earlier one during this loop is still called this time.
    for (const Entry& e : handlers) {
        e.handler(orientation);
    }
}

void DeviceOrientationManager::OnStart() {
    _isAlive = true;
    StartRoutine(CheckForChange());
}

void DeviceOrientationManager::OnDestroyed() {
    _isAlive = false;
}

engine::Routine DeviceOrientationManager::CheckForChange() {
    // Stored unfiltered as the baseline: a device that starts face up reports its first upright
    // orientation.
    _orientation = GetEngine().GetScreen().Device();
    while (_isAlive) {
        const engine::DeviceOrientation now = GetEngine().GetScreen().Device();
        const bool upright = now == engine::DeviceOrientation::Portrait ||
                             now == engine::DeviceOrientation::PortraitUpsideDown ||
                             now == engine::DeviceOrientation::LandscapeLeft ||
                             now == engine::DeviceOrientation::LandscapeRight;
        // Turning from portrait to face up and back to portrait raises nothing, because portrait
        // is still the stored value.
        if (upright && now != _orientation) {
            _orientation = now;
            if (OnOrientationChange.HasSubscribers()) {
                OnOrientationChange.Raise(now);
            }
        }
        co_await engine::WaitSeconds{_checkDelay};
    }
}

void DeviceOrientationManager::Inspect(nlohmann::json& p) const {
    p["orientation"] = engine::DeviceOrientationName(_orientation);
    p["alive"] = _isAlive;
}
