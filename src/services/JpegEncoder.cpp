/*
 * Looks the encoder up among the engine's systems and throws when there is none, so callers need
 * no null check.
 */
#include "services/JpegEncoder.h"

#include <stdexcept>

#include "engine/Engine.h"

namespace services {

JpegEncoder& RequireJpegEncoder(engine::Engine& engine) {
    if (auto* encoder = engine.GetSystem<JpegEncoder>()) {
        return *encoder;
    }
    throw std::runtime_error(
        "no JPEG encoder is set up: the runner must add one to the engine's systems");
}

}  // namespace services
