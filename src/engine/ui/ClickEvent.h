#pragma once

#include <vector>

#include "engine/Action.h"

namespace engine {

// The listeners of a button's click. Listeners wired in the editor (stored with the scene, added
// by the scene builder) are kept apart from those added in code: RemoveAllListeners and
// RemoveListener touch only the code-added ones.
class ClickEvent {
public:
    // [SECTION] code-added listeners
    // Adding the same action twice makes it run twice per click.
    void AddListener(Action action) { _listeners.push_back(std::move(action)); }
    // Removes every code-added copy of the pair; an action never added changes nothing. An
    // anonymous callable cannot be removed this way (only by RemoveAllListeners).
    void RemoveListener(const Action& action);
    void RemoveAllListeners() { _listeners.clear(); }

    // [SECTION] editor-wired listeners
    void AddPersistentListener(Action action) { _persistent.push_back(std::move(action)); }

    // [SECTION] invoking
    // Runs the editor-wired listeners, then the code-added ones, as they stood when the call
    // began: listeners added or removed by a listener take effect from the next call.
    void Invoke() const;

    size_t ListenerCount() const { return _persistent.size() + _listeners.size(); }
    size_t PersistentCount() const { return _persistent.size(); }
    size_t CodeAddedCount() const { return _listeners.size(); }
    const std::vector<Action>& CodeAdded() const { return _listeners; }
    const std::vector<Action>& Persistent() const { return _persistent; }

private:
    std::vector<Action> _persistent;
    std::vector<Action> _listeners;
};

}  // namespace engine
