/*
 * Runs and edits a click's listeners; Invoke() walks a copy, because a listener that changes the
 * live vectors would invalidate iterators into them.
 */
#include "engine/ui/ClickEvent.h"

#include <algorithm>

namespace engine {

void ClickEvent::RemoveListener(const Action& action) {
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), action), _listeners.end());
}

void ClickEvent::Invoke() const {
    std::vector<Action> snapshot = _persistent;
    snapshot.insert(snapshot.end(), _listeners.begin(), _listeners.end());
    for (const Action& action : snapshot) {
        action();
    }
}

}  // namespace engine
