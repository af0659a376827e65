/*
 * Forwards image, ratio and button actions to both preview layouts, the hidden one included, so a
 * change of orientation needs no new wiring. Only SetOrientation treats the two differently, by
 * switching their content groups. Save buttons carry one extra listener, the notification, which
 * the add and remove methods handle together with the caller's action.
 */
#include "screenshot/PreviewScreenshotController.h"

#include "ui/CanvasGroupSetActive.h"

// [SECTION] close buttons

void PreviewScreenshotController::CloseButtonAddListener(engine::Action action) {
    // The first button gets a copy and the second takes the original; moving earlier would leave
    // the landscape button with a moved-from action.
    _previewPortrait->CloseButton().AddListener(action);
    _previewLandscape->CloseButton().AddListener(std::move(action));
}

void PreviewScreenshotController::CloseButtonRemoveListener(const engine::Action& action) {
    _previewPortrait->CloseButton().RemoveListener(action);
    _previewLandscape->CloseButton().RemoveListener(action);
}

void PreviewScreenshotController::CloseButtonRemoveAllListeners() {
    _previewPortrait->CloseButton().RemoveAllListeners();
    _previewLandscape->CloseButton().RemoveAllListeners();
}

// [SECTION] save buttons

engine::Action PreviewScreenshotController::NotificationAction() const {
    // Builds a new Action on every call, so removing the notification relies on RemoveListener
    // matching an equal action, not the same object. The target is read from _previewNotification
    // at each call, so that reference must not change between adding and removing.
    return engine::Action(_previewNotification.Get(),
                          &PreviewScreenshotNotificationController::ShowNotification);
}

void PreviewScreenshotController::SaveButtonAddListener(engine::Action action) {
    _previewPortrait->SaveButton().AddListener(action);
    _previewLandscape->SaveButton().AddListener(std::move(action));
    // The notification is added after the caller's action on each button, and each call to this
    // method adds it again.
    _previewPortrait->SaveButton().AddListener(NotificationAction());
    _previewLandscape->SaveButton().AddListener(NotificationAction());
}

void PreviewScreenshotController::SaveButtonRemoveListener(const engine::Action& action) {
    // Takes the notification off along with the action; otherwise a tap would still announce a
    // save with no save action behind it.
    _previewPortrait->SaveButton().RemoveListener(NotificationAction());
    _previewLandscape->SaveButton().RemoveListener(NotificationAction());
    _previewPortrait->SaveButton().RemoveListener(action);
    _previewLandscape->SaveButton().RemoveListener(action);
}

void PreviewScreenshotController::SaveButtonRemoveAllListeners() {
    _previewPortrait->SaveButton().RemoveAllListeners();
    _previewLandscape->SaveButton().RemoveAllListeners();
}

// [SECTION] share buttons

void PreviewScreenshotController::ShareButtonAddListener(engine::Action action) {
    // Unlike the save buttons, these get the caller's action alone.
    _previewPortrait->ShareButton().AddListener(action);
    _previewLandscape->ShareButton().AddListener(std::move(action));
}

void PreviewScreenshotController::ShareButtonRemoveListener(const engine::Action& action) {
    _previewPortrait->ShareButton().RemoveListener(action);
    _previewLandscape->ShareButton().RemoveListener(action);
}

void PreviewScreenshotController::ShareButtonRemoveAllListeners() {
    _previewPortrait->ShareButton().RemoveAllListeners();
    _previewLandscape->ShareButton().RemoveAllListeners();
}

// [SECTION] image and layout

void PreviewScreenshotController::SetPreviewScreenshot(
    std::shared_ptr<engine::ImageTexture> imageTexture) {
    // Both layouts receive the same texture through a shared pointer; the pixels are not
    // duplicated.
    _previewPortrait->SetPreviewScreenshot(imageTexture);
    _previewLandscape->SetPreviewScreenshot(std::move(imageTexture));
}

void PreviewScreenshotController::SetAspectRatio(float value) {
    _previewPortrait->SetAspectRatio(value);
    _previewLandscape->SetAspectRatio(value);
}

void PreviewScreenshotController::SetOrientation(engine::ScreenOrientation orientation) {
    if (orientation == engine::ScreenOrientation::Portrait ||
        orientation == engine::ScreenOrientation::PortraitUpsideDown) {
        // Both branches set the landscape group first and finish with exactly one group active.
        // The group pointers are dereferenced directly, so both layouts need _contentCanvasGroup
        // filled in before this runs.
        CanvasGroupSetActive(*_previewLandscape->ContentCanvasGroup(), false);
        CanvasGroupSetActive(*_previewPortrait->ContentCanvasGroup(), true);
    } else {
        CanvasGroupSetActive(*_previewLandscape->ContentCanvasGroup(), true);
        CanvasGroupSetActive(*_previewPortrait->ContentCanvasGroup(), false);
    }
}

// The leading :: in the body picks the free function from ui/CanvasGroupSetActive.h; without it
// the name would resolve to this member, which would call itself without end.
void PreviewScreenshotController::CanvasGroupSetActive(engine::UiGroup& canvasGroup,
                                                       bool isActive) {
    ::CanvasGroupSetActive(canvasGroup, isActive);
}
