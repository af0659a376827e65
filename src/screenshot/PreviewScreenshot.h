#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class ImageTexture;
}

// A standalone screenshot panel with a shutter sound, which moves its own rectangle onto the
// screen or beyond its parent's upper-right corner. No code of the app calls it; "HidePreview" and
// "PlaySound" can be reached by name (animation events, editor-wired calls).
class PreviewScreenshot : public engine::Component {
public:
    PreviewScreenshot();

    // [SECTION] editor values
    engine::Ref<engine::RectTransform> _meRect;
    engine::Ref<engine::ImageWidget> _imageWithRect;
    engine::Ref<engine::AudioPlayer> _audioOnCamera;
    std::shared_ptr<const engine::SoundClip> _cameraShot;

    // [SECTION] operations
    // Anchors (0, 0)..(1, 1): the panel covers its parent; then the image shows the texture.
    void ShowPreview(std::shared_ptr<engine::ImageTexture> imageTexture);
    // Upper-right anchor (2, 2) first, then lower-left (1, 1): out of view.
    void HidePreview();
    // The shutter sound once, over whatever the player plays.
    void PlaySound();
};
