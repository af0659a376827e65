/*
 * Passes the screenshot and its ratio on to one layout's image widget and aspect ratio fitter.
 */
#include "screenshot/ComponentPreviewScreenshot.h"

void ComponentPreviewScreenshot::SetPreviewScreenshot(
    std::shared_ptr<engine::ImageTexture> imageTexture) {
    _imageWithRect->SetTexture(std::move(imageTexture));
}

void ComponentPreviewScreenshot::SetAspectRatio(float value) {
    _imageAspectRatioFitter->SetAspectRatio(value);
}
