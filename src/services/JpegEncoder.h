#pragma once

#include <string>

#include "engine/EngineSystem.h"

namespace engine {
class Engine;
class ImageTexture;
}  // namespace engine

namespace services {

// Turns an image texture into JPEG bytes. A backend provides it (libjpeg-turbo); the runner adds
// it to the engine's systems, where the gallery and the share routine find it.
class JpegEncoder : public engine::EngineSystem {
public:
    // The texture's base level as a baseline JPEG at `quality` (1..100). Throws
    // std::runtime_error with the reason when the texture is empty or the encoder fails.
    virtual std::string Encode(const engine::ImageTexture& texture, int quality) = 0;
};

// The engine's JPEG encoder; throws std::runtime_error naming what to do when there is none.
JpegEncoder& RequireJpegEncoder(engine::Engine& engine);

}  // namespace services
