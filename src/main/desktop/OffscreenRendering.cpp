/*
 * Draws the app without a window, through an EGL context and the GL renderer, for scenarios and
 * their screenshots. ForScenario creates both and hooks them into the run's settings, so it must
 * be called before a runner is built from those settings, and its result must outlive the runner.
 */
#include "main/desktop/OffscreenRendering.h"

#include <cstdio>
#include <system_error>

#include "backend/gles/EglOffscreenContext.h"
#include "backend/gles/GlesRenderer.h"
#include "engine/ShippedFiles.h"
#include "main/runner/ScreenshotFile.h"

namespace fs = std::filesystem;

std::unique_ptr<OffscreenRendering> OffscreenRendering::Create(std::string& error) {
    std::unique_ptr<OffscreenRendering> r(new OffscreenRendering);
    // The context comes first because the renderer makes its GL objects in it.
    r->_context = EglOffscreenContext::Create(error);
    if (!r->_context) {
        return nullptr;
    }
    GlesRenderer::Settings settings;
    settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
    r->_renderer = GlesRenderer::Create(settings, error);
    if (!r->_renderer) {
        return nullptr;
    }
    return r;
}

OffscreenRendering::~OffscreenRendering() {
    if (_context) {
        // Freeing GL objects needs their context to be current. There is none if Create failed at
        // its first step.
        _context->MakeCurrent();
    }
    _renderer.reset();
}

const std::string& OffscreenRendering::Description() const {
    return _context->Description();
}

void OffscreenRendering::Attach(HeadlessHarness::Options& options) {
    // The callback keeps this object's address and runs later, when an engine is set up.
    options.addSystems = [this](engine::Engine& engine) { _renderer->Attach(engine); };
}

std::unique_ptr<OffscreenRendering> OffscreenRendering::ForScenario(ScenarioRunSettings& settings) {
    std::string error;
    std::unique_ptr<OffscreenRendering> rendering = Create(error);
    if (!rendering) {
        std::fprintf(stderr, "morvanta: drawing offscreen is not possible here: %s\n",
                     error.c_str());
        // The settings are still untouched here, so the caller can run without drawing.
        return nullptr;
    }
    rendering->Attach(settings.harness);
    settings.devices.screenshot = [](HeadlessHarness& harness, const fs::path& file,
                                     std::string& message) {
        return WriteScreenshot(harness.GetEngine(), file, message);
    };
    return rendering;
}

bool OffscreenRendering::WriteScreenshot(engine::Engine& engine, const fs::path& file,
                                         std::string& error) {
    return WriteScreenshotFile(engine, file, error);
}
