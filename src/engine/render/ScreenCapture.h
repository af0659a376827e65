#pragma once

#include <memory>

namespace engine {

class Engine;
class ImageTexture;

// Reads the drawn screen (the whole emulated screen rectangle, in its current orientation) into a
// new image texture. The renderer provides it; without one the engine's own stand-in gives a frame
// of the screen's size in the clear colour. Called from a timed routine after the end of a frame,
// so what was drawn last is what is read.
//
// How it is found: a renderer that can read the screen back is an engine system that also derives
// from ScreenCapture; CaptureScreen() asks the engine's systems for the first such one and falls
// back to ClearColorScreenCapture when there is none (the null renderer, tests).
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual std::shared_ptr<ImageTexture> ReadScreen(Engine& engine) = 0;
};

// The stand-in: a texture of the screen's current width × height filled with the main camera's
// clear colour (opaque), or with the default camera's colour when the scene has no camera.
class ClearColorScreenCapture : public ScreenCapture {
public:
    std::shared_ptr<ImageTexture> ReadScreen(Engine& engine) override;
};

// Reads the screen through the engine's screen capture (see above). The texture holds the base
// level only; the caller builds the mipmaps.
std::shared_ptr<ImageTexture> CaptureScreen(Engine& engine);

}  // namespace engine
