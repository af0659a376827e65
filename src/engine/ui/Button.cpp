/*
 * Gates taps on a button and runs its listeners by operation name, with null-tolerant helpers for
 * changing them.
 */
#include "engine/ui/Button.h"

#include <utility>

#include "engine/SceneObject.h"
#include "engine/ui/UiGroup.h"

namespace engine {

Button::Button() {
    DeclareOperation("Click", [this] { _onClick.Invoke(); });
}

bool Button::AcceptsTaps() const {
    // Short-circuit order matters: a destroyed button returns false before Object() is touched.
    return _interactable && !IsDestroyed() && Object().ActiveInHierarchy() &&
           UiGroup::StateOf(Object()).interactable;
}

void AddClickListener(const Ref<Button>& button, Action action) {
    if (Button* b = button.Get()) {
        b->OnClick().AddListener(std::move(action));
    }
}

void RemoveAllClickListeners(const Ref<Button>& button) {
    if (Button* b = button.Get()) {
        // Listeners wired in the editor stay and still run.
        b->OnClick().RemoveAllListeners();
    }
}

}  // namespace engine
