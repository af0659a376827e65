#pragma once

#include <memory>

#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Screen.h"
#include "screenshot/ComponentPreviewScreenshot.h"
#include "screenshot/PreviewScreenshotNotificationController.h"

namespace engine {
class ImageTexture;
class UiGroup;
}  // namespace engine

// Drives the two layouts of the screenshot preview as one: shows the layout that matches the
// screen orientation, gives both the same image and ratio, and attaches or removes button actions
// on both at once. Every operation acts on the portrait layout first, then the landscape one.
class PreviewScreenshotController : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<ComponentPreviewScreenshot> _previewPortrait;
    engine::Ref<ComponentPreviewScreenshot> _previewLandscape;
    engine::Ref<PreviewScreenshotNotificationController> _previewNotification;

    // [SECTION] close buttons
    void CloseButtonAddListener(engine::Action action);
    void CloseButtonRemoveListener(const engine::Action& action);
    void CloseButtonRemoveAllListeners();

    // [SECTION] save buttons: the save notification follows the given action
    void SaveButtonAddListener(engine::Action action);
    void SaveButtonRemoveListener(const engine::Action& action);
    // The notification included.
    void SaveButtonRemoveAllListeners();

    // [SECTION] share buttons
    void ShareButtonAddListener(engine::Action action);
    void ShareButtonRemoveListener(const engine::Action& action);
    void ShareButtonRemoveAllListeners();

    // [SECTION] image and layout
    void SetPreviewScreenshot(std::shared_ptr<engine::ImageTexture> imageTexture);
    // Width ÷ height.
    void SetAspectRatio(float value);
    // Portrait and portrait upside down show the portrait layout; every other value (landscape
    // left or right, auto-rotation, undetermined) the landscape one.
    void SetOrientation(engine::ScreenOrientation orientation);

private:
    engine::Action NotificationAction() const;
    static void CanvasGroupSetActive(engine::UiGroup& canvasGroup, bool isActive);
};
