#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;
class Scene;

// Builds one scene: creates its objects, sets their values and wires editor listeners.
using SceneBuilder = std::function<void(Scene&)>;

// The scene catalogue (builders in build-index order) and scene load requests. Loads replace the
// active scene (single-scene mode): its objects are destroyed, except those marked to survive.
class SceneManager {
public:
    struct LoadRequest {
        int index = -1;
        uint64_t frame = 0;    // frame in which it was requested
        double seconds = 0.0;  // scaled time at which it was requested
        bool byName = false;
    };

    explicit SceneManager(Log& log) : _log(log) {}

    // [SECTION] catalogue
    int Register(std::string name, SceneBuilder builder);  // returns the build index
    int Count() const { return static_cast<int>(_entries.size()); }
    const std::string& NameOf(int index) const {
        return _entries.at(static_cast<size_t>(index)).name;
    }
    int IndexOf(std::string_view name) const;  // -1 if none

    // [SECTION] loading
    // Returns at once; the scene replaces the active one after the load delay (the next frame
    // boundary by default). When several loads are requested before one is applied, the latest
    // wins. An index outside the catalogue is logged as an error and ignored.
    void LoadAsync(int index);
    // A plain load by name: applied at the next frame boundary.
    void Load(std::string_view name);
    // Frame boundaries an asynchronous load waits before it is applied (at least 1).
    void SetLoadDelayFrames(int frames) { _delayFrames = frames < 1 ? 1 : frames; }
    int LoadDelayFrames() const { return _delayFrames; }

    std::optional<LoadRequest> Pending() const { return _pending; }
    // Every request made, in order (tests read which scene was asked for, and when).
    const std::vector<LoadRequest>& Requests() const { return _requests; }

    // [SECTION] the active scene
    Scene* ActiveScene() const { return _active; }
    std::string ActiveSceneName() const;

private:
    friend class Engine;

    struct Entry {
        std::string name;
        SceneBuilder builder;
    };

    const SceneBuilder& BuilderOf(int index) const {
        return _entries.at(static_cast<size_t>(index)).builder;
    }
    void SetActiveScene(Scene* scene) { _active = scene; }
    // Called by the engine at each frame boundary; returns the index to load now, if any.
    std::optional<int> TakeDue();
    void SetClock(std::function<std::pair<uint64_t, double>()> clock) { _clock = std::move(clock); }

    Log& _log;
    std::vector<Entry> _entries;
    std::optional<LoadRequest> _pending;
    int _pendingFramesLeft = 0;
    int _delayFrames = 1;
    std::vector<LoadRequest> _requests;
    Scene* _active = nullptr;
    std::function<std::pair<uint64_t, double>()> _clock;
};

}  // namespace engine
