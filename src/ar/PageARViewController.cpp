/*
 * Switches interactability of both button layouts together, so the hidden one is already in the
 * right state when the device turns; a layout without a group is skipped.
 */
#include "ar/PageARViewController.h"

namespace {
void SetInteractable(AnimationButtonsDino& buttons, bool interactable) {
    if (engine::UiGroup* group = buttons.ContentCanvasGroup()) {
        group->SetInteractable(interactable);
    }
}
}  // namespace

void PageARViewController::OnActiveAnimButtons() {
    SetInteractable(Portrait(), true);
    SetInteractable(Landscape(), true);
}

void PageARViewController::OnDeactiveAnimButtons() {
    SetInteractable(Portrait(), false);
    SetInteractable(Landscape(), false);
}
