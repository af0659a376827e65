/*
 * Flattens the object trees of the loaded scenes into one member list by depth-first recursion,
 * appending each parent before its children. Group state and depth go down by value, so what one
 * branch adds never reaches its siblings. The next run clears the list and refills it.
 */
#include "engine/ui/UiLayout.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const std::vector<UiElement>& UiLayout::Run(const Engine& engine) {
    _elements.clear();
    for (Scene* scene : engine.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            Walk(*root, UiGroupState{}, 0);
        }
    }
    return _elements;
}

void UiLayout::Walk(const SceneObject& object, UiGroupState state, int depth) {
    // An inactive object ends the descent, so its children are left out whatever their own flags
    // say.
    if (object.IsDestroyed() || !object.ActiveSelf()) {
        return;
    }
    state = UiGroup::Apply(object, state);
    if (RectTransform* rect = object.GetComponent<RectTransform>()) {
        UiElement element;
        element.rect = rect;
        element.screenRect = rect->ScreenRect();
        element.groups = state;
        element.depth = depth;
        const ImageWidget* image = object.GetComponent<ImageWidget>();
        element.raycastTarget =
            object.GetComponent<Button>() != nullptr || (image && image->RaycastTarget());
        _elements.push_back(std::move(element));
        // Only objects with a rectangle add a level, so a plain object between two elements does
        // not deepen the lower one.
        ++depth;
    }
    for (const auto& child : object.Children()) {
        Walk(*child, state, depth);
    }
}

}  // namespace engine
