#include "engine/ui/Button.h"

#include "engine/SceneObject.h"
#include "engine/ui/UiGroup.h"

namespace engine {

bool Button::AcceptsTaps() const {
    return _interactable && !IsDestroyed() && Object().ActiveInHierarchy() &&
           UiGroup::StateOf(Object()).interactable;
}

}  // namespace engine
