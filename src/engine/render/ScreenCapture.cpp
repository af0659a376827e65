/*
 * Produces a picture of the screen, from the engine's ScreenCapture system if it has one,
 * otherwise a flat image in the main camera's clear colour.
 */
#include "engine/render/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageTexture.h"

namespace engine {

namespace {
uint8_t ToByte(float channel) {
    // Clamping first keeps the cast from wrapping; 0.5 scales to 127.5 and rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

std::shared_ptr<ImageTexture> ClearColorScreenCapture::ReadScreen(Engine& engine) {
    // A default camera supplies the colour when no camera is main.
    Color color = Camera().ClearColor();
    for (Camera* camera : engine.FindComponents<Camera>()) {
        if (camera->IsMain()) {
            color = camera->ClearColor();
            break;
        }
    }
    Screen& screen = engine.GetScreen();
    // The constructor throws if a screen side is 0 or above 16384.
    auto texture = std::make_shared<ImageTexture>(screen.Width(), screen.Height());
    const uint8_t pixel[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), 255};
    std::vector<uint8_t>& pixels = texture->Pixels();
    // One row filled pixel by pixel, then copied down.
    size_t row = static_cast<size_t>(texture->Width()) * 4;
    for (size_t i = 0; i < row; i += 4) {
        std::memcpy(&pixels[i], pixel, 4);
    }
    for (size_t offset = row; offset < pixels.size(); offset += row) {
        std::memcpy(&pixels[offset], pixels.data(), row);
    }
    // Writes through Pixels() do not raise the revision themselves. Only the base level exists
    // here; mipmaps are left to the caller.
    texture->MarkChanged();
    return texture;
}

std::shared_ptr<ImageTexture> CaptureScreen(Engine& engine) {
    if (auto* capture = engine.GetSystem<ScreenCapture>()) {
        return capture->ReadScreen(engine);
    }
    ClearColorScreenCapture standIn;
    return standIn.ReadScreen(engine);
}

}  // namespace engine
