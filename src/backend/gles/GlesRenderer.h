#pragma once

#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backend/gles/DrawList.h"
#include "backend/gles/FontLibrary.h"
#include "backend/gles/TextureCache.h"
#include "backend/gles/UiPainter.h"

namespace engine {
class Engine;
class ImageTexture;
class Log;
}  // namespace engine

class MeshPainter;

// The OpenGL ES 3.0 renderer: draws the engine's scenes into a framebuffer object the size of the
// emulated screen (the same in a window and offscreen; a window shows it scaled), and reads that
// framebuffer back for screenshots. One renderer serves one GL context and outlives the engines
// it draws (a restart builds a new engine); Attach() adds its drawing system to an engine.
//
// A frame: the draw list is built from the scene (CPU only), then drawn: clear, camera
// background, meshes, contact shadows, UI, GUI and the debug outline.
class GlesRenderer {
public:
    struct Settings {
        std::filesystem::path uiArtDir;  // the PNG files the UI art names
        // Each frame waits for the one before to be drawn (a fence), so that at most one frame
        // is queued. A browser paces its frames itself and allows no waiting: off there.
        bool paceFrames = true;
    };
    struct FrameStats {
        int drawCalls = 0;
        double buildMilliseconds = 0;  // building the draw list
        double drawMilliseconds = 0;   // building and drawing it (CPU side of the GL calls)
        size_t uiItems = 0;
        size_t meshes = 0;
        // The frame's list drew the picture already in the framebuffer, so nothing was drawn
        // (the other figures are the last drawn frame's).
        bool unchanged = false;
    };

    // With a current GLES 3 context; null with `error` when the shaders or the fonts fail.
    static std::unique_ptr<GlesRenderer> Create(Settings settings, std::string& error);
    ~GlesRenderer();
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Adds the system that draws every frame of `engine` and reads its screen (ScreenCapture).
    void Attach(engine::Engine& engine);

    // Draws one frame of the engine's current state into the screen framebuffer, and tells the
    // engine whether the picture changed (Engine::FrameChangedNothingDrawn): when the frame's
    // draw list has the signature of the picture the framebuffer holds, nothing is drawn (unless
    // SetRedrawEveryFrame).
    void Render(engine::Engine& engine);
    // On: every frame is drawn, also one that would draw the same picture again (for measuring
    // what that saves).
    void SetRedrawEveryFrame(bool redraw) { _redrawEveryFrame = redraw; }
    // Draws a draw list made elsewhere (a benchmark's reduced frame) the same way.
    void Draw(const DrawList& list, engine::Log& log);
    // The last drawn frame as a new image texture (rows from the top, with mipmaps).
    std::shared_ptr<engine::ImageTexture> ReadScreen();

    GLuint ScreenFramebuffer() const { return _framebuffer; }
    int ScreenWidth() const { return _width; }
    int ScreenHeight() const { return _height; }
    const FrameStats& LastFrame() const { return _stats; }
    const DrawList& LastDrawList() const { return _list; }
    FontLibrary& Fonts() { return _fonts; }

private:
    GlesRenderer(Settings settings);
    void EnsureTarget(int width, int height);

    Settings _settings;
    FontLibrary _fonts;
    TextureCache _textures;
    UiPainter _ui;
    std::unique_ptr<MeshPainter> _meshes;
    DrawList _list;
    FrameStats _stats;
    GLuint _framebuffer = 0, _color = 0, _depth = 0;
    GLuint _background = 0;
    // Set after each frame's drawing; the next frame waits on it before drawing, so at most one
    // frame is queued (a software rasteriser would otherwise queue every frame a headless run
    // issues, with its memory).
    GLsync _previousFrame = nullptr;
    int64_t _backgroundFrame = -1;
    int _backgroundWidth = 0, _backgroundHeight = 0;
    const void* _backgroundOwner = nullptr;
    int _width = 0, _height = 0;
    bool _warned = false;
    bool _redrawEveryFrame = false;
    bool _holdsList = false;  // the framebuffer holds the picture of _drawnSignature
    uint64_t _drawnSignature = 0;
};
