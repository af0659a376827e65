/*
 * Runs a screenshot from shutter to preview as one coroutine, then answers the preview's buttons.
 * No variable names the current state: it lives in the opacity, input-blocking and interactable
 * settings of the three groups, which DelayedCapture and CloseShareAction switch in opposite
 * directions. They share _textureScreenshot, which the routine fills and the save and share
 * actions read. Saving leaves the preview open, while sharing also closes it.
 */
#include "screenshot/CaptureScreenshotController.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/SceneData.h"
#include "engine/Engine.h"
#include "engine/KindName.h"
#include "engine/render/ImageTexture.h"
#include "engine/render/ScreenCapture.h"
#include "screenshot/GalleryFileName.h"
#include "services/GalleryService.h"

namespace {

// "GalleryError: Cannot save ...: reason", then one "  at ..." line per step of the trace.
std::string FullDescription(const std::exception& error) {
    // typeid on a reference to a polymorphic type gives the thrown object's own type, so a derived
    // error is named as itself, not as std::exception.
    std::string text = engine::KindNameOf(typeid(error)) + ": " + error.what();
    if (auto* gallery = dynamic_cast<const services::GalleryError*>(&error)) {
        // The trace is walked from its last entry to its first: entries A, B print as B, then A.
        for (auto it = gallery->Trace().rbegin(); it != gallery->Trace().rend(); ++it) {
            text += "\n  at " + *it;
        }
    }
    return text;
}

}  // namespace

CaptureScreenshotController::CaptureScreenshotController() {
    DeclareOperation("CaptureScreenshot", [this] { CaptureScreenshot(); });
}

void CaptureScreenshotController::Inspect(nlohmann::json& properties) const {
    // The pointer is also null while a later capture is under way, from the release of the old
    // texture until the preview opens. A 1080 by 2400 image reads "1080x2400".
    if (_textureScreenshot && !_textureScreenshot->Empty()) {
        properties["screenshot"] = std::to_string(_textureScreenshot->Width()) + "x" +
                                   std::to_string(_textureScreenshot->Height());
    } else {
        properties["screenshot"] = "none";
    }
}

void CaptureScreenshotController::CaptureScreenshot() {
    StartRoutine(DelayedCapture());
}

engine::Routine CaptureScreenshotController::DelayedCapture() {
    // 1. Controls away, watermark up, shutter.
    _watermarkCanvasGroup->SetOpacity(1.0f);
    _displayCanvasGroup->SetOpacity(0.0f);
    // Opacity and input are separate settings of a group, so hiding the controls also means
    // switching off both input flags; CloseShareAction has to restore all three.
    _displayCanvasGroup->SetBlocksInput(false);
    _displayCanvasGroup->SetInteractable(false);
    _audioOnCamera->Play();
    co_await engine::WaitSeconds{CAPTURE_DELAY};

    // 2. The previous screenshot goes now, before the next one is read.
    if (_textureScreenshot) {
        // The preview's image widgets were handed this same shared pointer, so dropping the
        // reference here might not free the image; Release does not depend on who else holds it.
        _textureScreenshot->Release();
        _textureScreenshot.reset();
    }
    // The read has to come after the frame is drawn, or it could miss the group changes made
    // above.
    co_await engine::WaitEndOfFrame{};

    // 3. The frame as drawn, watermark in, controls out.
    engine::Engine& engine = GetEngine();
    // The new texture stays in a local until the next frame, so Screenshot() returns null during
    // the wait below.
    std::shared_ptr<engine::ImageTexture> texture = engine::CaptureScreen(engine);
    texture->BuildMipmaps();
    texture->MarkChanged();
    co_await engine::WaitNextFrame{};

    // 4. The preview, in the image's shape.
    _textureScreenshot = texture;
    engine::Screen& screen = engine.GetScreen();
    // Only an image wider than it is tall asks for landscape; a square one, such as 1080 by 1080,
    // counts as portrait.
    screen.RequestOrientation(texture->Width() > texture->Height()
                                  ? engine::ScreenOrientation::LandscapeLeft
                                  : engine::ScreenOrientation::Portrait);
    // The casts keep the fraction: 1080 by 2400 gives 0.45, where integer division would give 0.
    float aspectRatio =
        static_cast<float>(texture->Width()) / static_cast<float>(texture->Height());
    _watermarkCanvasGroup->SetOpacity(0.0f);
    // The layout follows the orientation the screen reports after the request, not the texture's
    // shape directly.
    _previewScreenshotController->SetOrientation(screen.Orientation());
    _previewScreenshotController->SetPreviewScreenshot(_textureScreenshot);
    _previewScreenshotController->SetAspectRatio(aspectRatio);
    _previewScreenshotCanvasGroup->SetOpacity(1.0f);
    _previewScreenshotCanvasGroup->SetBlocksInput(true);
    _previewScreenshotCanvasGroup->SetInteractable(true);

    // Each capture attaches its actions again, so the old ones go first; otherwise one tap after a
    // second capture would save or share twice. This drops the save notification too, and
    // SaveButtonAddListener puts it back.
    _previewScreenshotController->CloseButtonRemoveAllListeners();
    _previewScreenshotController->SaveButtonRemoveAllListeners();
    _previewScreenshotController->ShareButtonRemoveAllListeners();
    _previewScreenshotController->CloseButtonAddListener(
        engine::Action(this, &CaptureScreenshotController::CloseShareAction));
    _previewScreenshotController->SaveButtonAddListener(
        engine::Action(this, &CaptureScreenshotController::SaveScreenshotToGalleryAction));
    // The lambda holds a Ref instead of a bare this and resolves it at tap time, so the tap does
    // nothing if the component can no longer be reached.
    engine::Ref<CaptureScreenshotController> self(this);
    _previewScreenshotController->ShareButtonAddListener(engine::Action::Callable(
        [self] {
            if (CaptureScreenshotController* controller = self.Get()) {
                controller->_nativeShareController->ShareScreenshot(controller->_textureScreenshot);
                controller->CloseShareAction();
            }
        },
        "CaptureScreenshotController share"));
}

// Leaves _textureScreenshot in place, so the image stays available through Screenshot() until the
// next capture releases it.
void CaptureScreenshotController::CloseShareAction() {
    _watermarkCanvasGroup->SetOpacity(0.0f);
    _displayCanvasGroup->SetOpacity(1.0f);
    _displayCanvasGroup->SetBlocksInput(true);
    _displayCanvasGroup->SetInteractable(true);
    _previewScreenshotCanvasGroup->SetOpacity(0.0f);
    _previewScreenshotCanvasGroup->SetBlocksInput(false);
    _previewScreenshotCanvasGroup->SetInteractable(false);
    // In Mode3D the orientation requested by the capture stays in force; other scenes go back to
    // auto-rotation.
    if (SceneData::currentScene != Scene::Mode3D) {
        GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::AutoRotation);
    }
}

void CaptureScreenshotController::SaveScreenshotToGalleryAction() {
    engine::Application& app = GetEngine().GetApplication();
    // The name is built before the checks so that their error messages can quote it.
    std::string fileName = GalleryFileName(app.Now(), app.AmDesignator(), app.PmDesignator());
    // A missing service, a missing screenshot and an exception from SaveImage derived from
    // std::exception all end in the same log entry instead of leaving the button action.
    try {
        auto* gallery = GetEngine().GetSystem<services::GalleryService>();
        if (!gallery) {
            throw std::runtime_error("no gallery service is set up, so " + fileName +
                                     " cannot be saved");
        }
        if (!_textureScreenshot) {
            throw std::runtime_error("there is no screenshot to save as " + fileName);
        }
        gallery->SaveImage(*_textureScreenshot, GALLERY_ALBUM, fileName);
    } catch (const std::exception& error) {
        GetEngine().GetLog().Error(FullDescription(error));
    }
}
