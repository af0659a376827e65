#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/ui/UiGroup.h"
#include "screenshot/NativeShareController.h"
#include "screenshot/PreviewScreenshotController.h"

namespace engine {
class ImageTexture;
}

// Takes a screenshot of the view and presents it: CaptureScreenshot hides the scene's controls
// (the display group), shows the watermark and plays the shutter sound; half a second later, at
// the end of a frame, the whole drawn screen is read into an image texture; in the next frame the
// screen is locked to the image's shape and the preview opens with its close, save and share
// buttons wired to this component. Closing (or sharing) gives the controls back.
//
// States: idle (controls shown, watermark 0, preview hidden) → capturing (controls hidden,
// watermark 1; 0.5 s and up to two frames) → previewing (controls hidden, watermark 0, preview
// shown) → idle. The scene starts it idle. At most one screenshot texture exists between
// captures: the previous one is released just before the next read.
class CaptureScreenshotController : public engine::Component {
public:
    static constexpr float CAPTURE_DELAY = 0.5f;
    static constexpr const char* GALLERY_ALBUM = "Morvanta";

    CaptureScreenshotController();
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] editor values
    engine::Ref<engine::UiGroup> _watermarkCanvasGroup;
    engine::Ref<engine::UiGroup> _previewScreenshotCanvasGroup;
    engine::Ref<engine::UiGroup> _displayCanvasGroup;
    engine::Ref<engine::AudioPlayer> _audioOnCamera;
    engine::Ref<PreviewScreenshotController> _previewScreenshotController;
    engine::Ref<NativeShareController> _nativeShareController;

    // Starts the capture routine; its first step runs before this returns.
    void CaptureScreenshot();

    // The latest screenshot (null before the first capture).
    const std::shared_ptr<engine::ImageTexture>& Screenshot() const { return _textureScreenshot; }

private:
    engine::Routine DelayedCapture();
    // The close buttons' action, also run by the share action.
    void CloseShareAction();
    // The save buttons' action: the screenshot into the gallery album under a time-stamped name.
    void SaveScreenshotToGalleryAction();

    std::shared_ptr<engine::ImageTexture> _textureScreenshot;
};
