#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/SceneData.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UiGroup.h"
#include "main/harness/HeadlessHarness.h"
#include "scenes/ScreenshotUi.h"
#include "scenes/UiBuild.h"
#include "screenshot/CaptureScreenshotController.h"
#include "services/FolderGallery.h"
#include "services/RecordingShareService.h"

// A small viewing scene for the screenshot tests: a camera, a display canvas with one screenshot
// button, and the screenshot objects of BuildScreenshotUi.
namespace screenshottest {

inline constexpr const char* SCENE_NAME = "ScreenshotTestScene";
inline constexpr const char* BUTTON = "TestScreenshotButton";

inline void BuildTestScene(engine::Scene& scene) {
    scene.CreateObject("TestCamera").AddComponent<engine::Camera>();
    engine::SceneObject& canvas = uibuild::Canvas(scene, "TestDisplayCanvas");
    auto& display = uibuild::Group(canvas);
    auto& button = uibuild::MakeButton(
        uibuild::Box(canvas, BUTTON, {0.5f, 0.0f}, {0.0f, 60.0f}, {120.0f, 56.0f}), "Photo",
        uibuild::ButtonStyle::Primary);
    BuildScreenshotUi(scene, display, &button);
}

// Records, at every read of the screen, how many image textures hold pixels.
class CountingScreenCapture : public engine::EngineSystem, public engine::ScreenCapture {
public:
    std::shared_ptr<engine::ImageTexture> ReadScreen(engine::Engine& engine) override {
        liveAtRead.push_back(engine::ImageTexture::LiveCount());
        return engine::ClearColorScreenCapture().ReadScreen(engine);
    }
    std::vector<size_t> liveAtRead;
};

// The harness with the test scene loaded and started, playing `scene` for SceneData.
inline std::unique_ptr<HeadlessHarness> Open(Scene scene = Scene::ModeAR,
                                             HeadlessHarness::Options options = {}) {
    auto h = std::make_unique<HeadlessHarness>(std::move(options));
    engine::SceneManager& scenes = h->GetEngine().GetScenes();
    scenes.LoadAsync(scenes.Register(SCENE_NAME, BuildTestScene));
    for (int i = 0; i < 100 && h->ActiveSceneName() != SCENE_NAME; ++i) {
        h->Step();
    }
    h->Step();
    SceneData::currentScene = scene;
    return h;
}

inline engine::UiGroup& GroupOf(HeadlessHarness& h, const std::string& name) {
    return *h.FindComponent<engine::UiGroup>(name);
}

inline CaptureScreenshotController& Capture(HeadlessHarness& h) {
    return *h.FindComponent<CaptureScreenshotController>("ScreenshotCaptureController");
}

inline bool PreviewShown(HeadlessHarness& h) {
    return GroupOf(h, "ScreenshotPreviewCanvas").Opacity() == 1.0f;
}

// Taps the screenshot button and steps until the preview is up; false if it never comes.
inline bool TakeScreenshot(HeadlessHarness& h) {
    if (!h.TapObject(BUTTON)) {
        return false;
    }
    for (int i = 0; i < 120 && !PreviewShown(h); ++i) {
        h.Step();
    }
    return PreviewShown(h);
}

inline services::FolderGallery& Gallery(HeadlessHarness& h) {
    return *h.GetEngine().GetSystem<services::FolderGallery>();
}

inline services::RecordingShareService& Shares(HeadlessHarness& h) {
    return *h.GetEngine().GetSystem<services::RecordingShareService>();
}

}  // namespace screenshottest

namespace screenshottest {

// Taps a button ("Close", "Save", "Share") of the preview layout that shows.
inline bool TapPreviewButton(HeadlessHarness& h, const std::string& which) {
    bool portrait = GroupOf(h, "ScreenshotPreviewPortrait").Opacity() == 1.0f;
    return h.TapObject(std::string(portrait ? "ScreenshotPortrait" : "ScreenshotLandscape") +
                       which + "Button");
}

}  // namespace screenshottest
