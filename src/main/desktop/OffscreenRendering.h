#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "main/harness/HeadlessHarness.h"
#include "main/runner/ScenarioRunner.h"

class EglOffscreenContext;
class GlesRenderer;

// Real drawing for runs without a window: an OpenGL ES context on EGL's surfaceless platform and
// the renderer drawing every frame of the harness's engine into a framebuffer of the screen's
// size, which screenshots read.
class OffscreenRendering {
public:
    // Null with `error` saying why no context or renderer could be made.
    static std::unique_ptr<OffscreenRendering> Create(std::string& error);
    ~OffscreenRendering();

    // Makes every engine the harness launches draw through this renderer.
    void Attach(HeadlessHarness::Options& options);
    GlesRenderer& Renderer() { return *_renderer; }
    const std::string& Description() const;

    // A scenario run that draws: the renderer attached to the run's harness and its
    // `screenshot` command wired. Without a context the run goes on undrawn, and the reason is
    // printed once to stderr (screenshot commands then fail saying so).
    static std::unique_ptr<OffscreenRendering> ForScenario(ScenarioRunSettings& settings);

    // Writes what the engine drew last as a PNG file (its folder is made if missing): the
    // scenario runner's `screenshot`.
    static bool WriteScreenshot(engine::Engine& engine, const std::filesystem::path& file,
                                std::string& error);

private:
    OffscreenRendering() = default;
    std::unique_ptr<EglOffscreenContext> _context;
    std::unique_ptr<GlesRenderer> _renderer;
};
