/*
 * Applies one flag to a UI group's opacity, interactivity and input blocking.
 */
#include "ui/CanvasGroupSetActive.h"

void CanvasGroupSetActive(engine::UiGroup& group, bool isActive) {
    group.SetOpacity(isActive ? 1.0f : 0.0f);
    group.SetInteractable(isActive);
    group.SetBlocksInput(isActive);
}
