#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Screen.h"

// A static event carrying a device orientation. Handlers are added with an owner and removed by
// that owner; they run in the order they were added.
class OrientationChangeEvent {
public:
    using Handler = std::function<void(engine::DeviceOrientation)>;

    void Subscribe(const void* owner, Handler handler) {
        _handlers.push_back({owner, std::move(handler)});
    }
    void Unsubscribe(const void* owner);
    bool HasSubscribers() const { return !_handlers.empty(); }
    void Raise(engine::DeviceOrientation orientation) const;
    void Clear() { _handlers.clear(); }

private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    std::vector<Entry> _handlers;
};

// Polls the device orientation twice a second and raises OnOrientationChange when the device has
// turned to another upright orientation (portrait, portrait upside down, landscape left or right).
// Face up, face down and undetermined are neither stored nor reported. No event is raised for the
// orientation the device has when the watcher starts.
class DeviceOrientationManager : public engine::Component {
public:
    static inline OrientationChangeEvent OnOrientationChange;

    DeviceOrientationManager() : _checkDelay(0.5f) {}

    void OnStart() override;
    void OnDestroyed() override;
    void Inspect(nlohmann::json& properties) const override;

private:
    engine::Routine CheckForChange();

    float _checkDelay;
    engine::DeviceOrientation _orientation = engine::DeviceOrientation::Unknown;
    bool _isAlive = false;
};
