#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/UiGroup.h"
#include "ui/ComponentButton.h"

namespace engine {
class ImageTexture;
}

// One layout of the screenshot preview (portrait or landscape): the image, fitted to the
// screenshot's shape, and its close, save and share buttons, all inside one UI group. Filled in
// the editor; PreviewScreenshotController drives it.
class ComponentPreviewScreenshot : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<engine::ImageWidget> _imageWithRect;
    engine::Ref<engine::AspectRatioFitter> _imageAspectRatioFitter;
    ComponentButton _closeButton;
    ComponentButton _saveButton;
    ComponentButton _shareButton;
    engine::Ref<engine::UiGroup> _contentCanvasGroup;

    // [SECTION] properties
    ComponentButton& CloseButton() { return _closeButton; }
    ComponentButton& SaveButton() { return _saveButton; }
    ComponentButton& ShareButton() { return _shareButton; }
    engine::UiGroup* ContentCanvasGroup() const { return _contentCanvasGroup.Get(); }

    // [SECTION] operations
    // The image widget shows the texture.
    void SetPreviewScreenshot(std::shared_ptr<engine::ImageTexture> imageTexture);
    // The fitter's ratio (width ÷ height) becomes the value.
    void SetAspectRatio(float value);
};
