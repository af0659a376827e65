#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UiGroup.h"

namespace engine {

class Engine;
class RectTransform;
class SceneObject;

// One UI element as the layout pass found it.
struct UiElement {
    Ref<RectTransform> rect;
    Rect screenRect;      // unrotated, screen pixels from the top-left
    UiGroupState groups;  // the UI groups on it and above it, combined
    int depth = 0;        // how many UI elements it lies inside
    // It carries a button, or an image widget that catches taps.
    bool raycastTarget = false;
};

// The layout pass over every UI tree of the loaded scenes: brings each rectangle up to date for
// the current screen and lists the elements of active objects in drawing order, back to front.
// A parent is drawn before its children and earlier siblings before later ones, so later siblings
// and deeper children are in front; the active scene's trees come first, then those of objects
// that survive scene loads.
class UiLayout {
public:
    const std::vector<UiElement>& Run(const Engine& engine);
    const std::vector<UiElement>& Elements() const { return _elements; }

private:
    void Walk(const SceneObject& object, UiGroupState state, int depth);

    std::vector<UiElement> _elements;
};

}  // namespace engine
