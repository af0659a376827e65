/*
 * Combines the opacity and flags of UI groups along the path from the root to an object.
 */
#include "engine/ui/UiGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

void UiGroup::SetOpacity(float opacity) {
    // NaN needs its own case, as the clamp would let it through; it becomes 0.
    _opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
}

UiGroupState UiGroup::Apply(const SceneObject& object, UiGroupState above) {
    for (const UiGroup* group : object.GetComponents<UiGroup>()) {
        above = above.With(group->_opacity, group->_interactable, group->_blocksInput);
    }
    return above;
}

UiGroupState UiGroup::StateOf(const SceneObject& object) {
    // Parents are reached only upwards, so the chain is gathered first and then applied in
    // reverse, root first.
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        chain.push_back(o);
    }
    UiGroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        state = Apply(**it, state);
    }
    return state;
}

UiGroupState UiGroup::Combined() const {
    return StateOf(Object());
}

}  // namespace engine
