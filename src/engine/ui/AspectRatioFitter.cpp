/*
 * Keeps the shape settings and marks the layout of the rectangle transform on the same object as
 * out of date; the rectangle itself is reshaped later, when RectTransform lays it out.
 */
#include "engine/ui/AspectRatioFitter.h"

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const char* AspectModeName(AspectMode mode) {
    switch (mode) {
        case AspectMode::None:
            return "none";
        case AspectMode::WidthControlsHeight:
            return "widthControlsHeight";
        case AspectMode::HeightControlsWidth:
            return "heightControlsWidth";
        case AspectMode::FitInParent:
            return "fitInParent";
        case AspectMode::EnvelopeParent:
            return "envelopeParent";
    }
    return "none";
}

void AspectRatioFitter::SetMode(AspectMode mode) {
    _mode = mode;
    Changed();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    _aspectRatio = ratio;
    Changed();
}

void AspectRatioFitter::Changed() {
    // An object without a rectangle transform is left alone; the mode and ratio are stored all the
    // same.
    if (auto* rect = Object().GetComponent<RectTransform>()) {
        rect->Invalidate();
    }
}

}  // namespace engine
