/*
 * Maps build indices to scene builders and holds at most one load waiting to be applied. A request
 * only records what to load and for how many frame boundaries to wait; the countdown in TakeDue()
 * later hands the index over, once.
 */
#include "engine/SceneManager.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

int SceneManager::Register(std::string name, SceneBuilder builder) {
    _entries.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(_entries.size()) - 1;
}

int SceneManager::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SceneManager::LoadAsync(int index) {
    if (index < 0 || index >= Count()) {
        _log.Error("Cannot load scene with build index " + std::to_string(index) +
                   ": the build has scenes 0 to " + std::to_string(Count() - 1));
        return;
    }
    auto [frame, seconds] = _clock ? _clock() : std::pair<uint64_t, double>{0, 0.0};
    // Replaces any load still waiting and restarts the countdown, while _requests keeps both.
    _pending = LoadRequest{index, frame, seconds, false};
    _pendingFramesLeft = _delayFrames;
    _requests.push_back(*_pending);
}

void SceneManager::Load(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        _log.Error("Cannot load scene '" + std::string(name) +
                   "': no scene of that name in the build");
        return;
    }
    auto [frame, seconds] = _clock ? _clock() : std::pair<uint64_t, double>{0, 0.0};
    _pending = LoadRequest{index, frame, seconds, true};
    // Ignores the asynchronous delay, even when this replaces a load that was waiting longer.
    _pendingFramesLeft = 1;
    _requests.push_back(*_pending);
}

std::optional<int> SceneManager::TakeDue() {
    if (!_pending) {
        return std::nullopt;
    }
    // With a delay of 3 the count goes to 2, 1, then 0, so the third call returns the index.
    if (--_pendingFramesLeft > 0) {
        return std::nullopt;
    }
    int index = _pending->index;
    _pending.reset();
    return index;
}

std::string SceneManager::ActiveSceneName() const {
    return _active ? _active->Name() : "";
}

}  // namespace engine
