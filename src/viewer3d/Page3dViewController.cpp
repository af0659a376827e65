/*
 * Both switches act on one canvas group, so the landscape buttons change together.
 */
#include "viewer3d/Page3dViewController.h"

void Page3dViewController::OnActiveAnimButtons() {
    Landscape().ContentCanvasGroup()->SetInteractable(true);
}

void Page3dViewController::OnDeactiveAnimButtons() {
    Landscape().ContentCanvasGroup()->SetInteractable(false);
}
