#pragma once

#include <string>

namespace engine {
class Button;
class Scene;
class UiGroup;
}  // namespace engine

class CaptureScreenshotController;
class NativeShareController;
class PreviewScreenshotController;

// What BuildScreenshotUi made, for the scene builder that called it.
struct ScreenshotUi {
    CaptureScreenshotController* capture = nullptr;
    PreviewScreenshotController* preview = nullptr;
    NativeShareController* share = nullptr;
};

// Adds the screenshot objects of a viewing scene: the capture controller with its shutter sound,
// the watermark overlay (the app's name and a small dinosaur mark in the lower-right corner), the
// preview screen with its portrait and landscape layouts (image fitted to the screenshot's shape;
// close, save and share buttons), the save notification, and the share controller.
// `displayGroup` is the group of the scene's own controls that a capture hides, the screenshot
// button among them. A scene whose controller attaches CaptureScreenshot to its screenshot button
// in code (the 3D and AR scenes) passes no button; given one, the builder wires its click to the
// capture as an editor listener.
//
// Call it after the scene's own canvas is built, so that the watermark and the preview lie in
// front of it. Every object's name starts with "Screenshot"; `namePrefix` goes before it when a
// scene needs to tell its copies apart (none does today).
ScreenshotUi BuildScreenshotUi(engine::Scene& scene, engine::UiGroup& displayGroup,
                               engine::Button* screenshotButton = nullptr,
                               const std::string& namePrefix = "");
