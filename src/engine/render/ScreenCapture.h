#pragma once

#include <memory>

namespace engine {

class Engine;
class ImageTexture;

// Reads the drawn screen (the whole emulated screen rectangle, in its current orientation) into a
// new image texture. The renderer provides it; without one the engine's own stand-in gives a frame
// of the screen's size in the clear colour. Called from a timed routine after the end of a frame,
// so what was drawn last is what is read.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual std::shared_ptr<ImageTexture> ReadScreen(Engine& engine) = 0;
};

}  // namespace engine
