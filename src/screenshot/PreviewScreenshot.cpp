/*
 * Shows and hides a panel purely by moving its anchors, leaving its texture in place when hidden.
 */
#include "screenshot/PreviewScreenshot.h"

PreviewScreenshot::PreviewScreenshot() {
    DeclareOperation("HidePreview", [this] { HidePreview(); });
    DeclareOperation("PlaySound", [this] { PlaySound(); });
}

void PreviewScreenshot::ShowPreview(std::shared_ptr<engine::ImageTexture> imageTexture) {
    _meRect->SetAnchorMin({0.0f, 0.0f});
    _meRect->SetAnchorMax({1.0f, 1.0f});
    _imageWithRect->SetTexture(std::move(imageTexture));
}

void PreviewScreenshot::HidePreview() {
    // Raising the maximum first keeps it above the minimum throughout: (0, 0)..(2, 2), then (1,
    // 1)..(2, 2).
    _meRect->SetAnchorMax({2.0f, 2.0f});
    _meRect->SetAnchorMin({1.0f, 1.0f});
}

void PreviewScreenshot::PlaySound() {
    _audioOnCamera->PlayOneShot(_cameraShot, 1.0f);
}
