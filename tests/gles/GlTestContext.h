#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/gles/EglOffscreenContext.h"
#include "backend/gles/GlesRenderer.h"
#include "engine/render/ImageTexture.h"
#include "main/harness/HeadlessHarness.h"

// One offscreen GLES context and renderer for the whole test program. Where none can be made the
// test is skipped with the reason, except when MORVANTA_REQUIRE_GL is set (CI sets it): there a
// missing context is a failure, so CI really draws.
class GlTestContext {
public:
    static GlTestContext& Get();
    bool Ok() const { return _renderer != nullptr; }
    const std::string& Error() const { return _error; }
    GlesRenderer& Renderer() { return *_renderer; }
    // Harness options whose every launch draws with this renderer.
    static HeadlessHarness::Options DrawingHarness() {
        HeadlessHarness::Options options;
        options.addSystems = [](engine::Engine& e) { Get().Renderer().Attach(e); };
        return options;
    }
    // For tests that make a context of their own (the window's).
    void ReleaseCurrent() {
        if (_context) {
            _context->ReleaseCurrent();
        }
    }

private:
    GlTestContext();
    std::unique_ptr<EglOffscreenContext> _context;
    std::unique_ptr<GlesRenderer> _renderer;
    std::string _error;
};

bool GlRequired();

// Skips (or fails, where GL is required) the current test when there is no context.
#define REQUIRE_GL_CONTEXT()                                                               \
    do {                                                                                   \
        if (!GlTestContext::Get().Ok()) {                                                  \
            if (GlRequired()) {                                                            \
                FAIL() << "no OpenGL ES context (MORVANTA_REQUIRE_GL is set): "            \
                       << GlTestContext::Get().Error();                                    \
            }                                                                              \
            GTEST_SKIP() << "no OpenGL ES context here: " << GlTestContext::Get().Error(); \
        }                                                                                  \
    } while (0)

// RGBA of one pixel of an image (rows from the top).
struct Rgba {
    int r, g, b, a;
};
Rgba PixelAt(const engine::ImageTexture& image, int x, int y);
