#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

struct SDL_Window;

// The desktop window: an SDL2 window with an OpenGL ES 3.0 context, HiDPI-aware, showing the
// emulated phone screen (a framebuffer the renderer drew) scaled to fit with its aspect kept,
// on a dark surround.
class SdlWindow {
public:
    // Opens a window sized for a screen of `screenWidth` × `screenHeight` pixels (scaled down to
    // fit the desktop). Null with `error` when there is no display or no GLES 3 context.
    static std::unique_ptr<SdlWindow> Create(const std::string& title, int screenWidth,
                                             int screenHeight, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // 0: as fast as possible; 1: every display refresh; 2: every second refresh.
    void SetSwapInterval(int interval);
    int SwapInterval() const { return _swapInterval; }

    // Shows the framebuffer `framebuffer` (`width` × `height`) letterboxed in the window, then
    // swaps buffers. When the screen turns (portrait to landscape or back) and the window has the
    // other shape, the window turns with it, as a phone's screen does: its width and height swap
    // about its centre (scaled down where the desktop is too small for it).
    void Present(unsigned framebuffer, int width, int height);
    // Whether a resize of the window to `width` × `height` points is the turn Present made (the
    // window's input then does not read it as the user's new window shape). Forgets it.
    bool TakeOwnResize(int width, int height);

    // Window coordinates (SDL's points) to emulated-screen pixels for the last presented size;
    // false when the point lies outside the screen's picture.
    bool WindowToScreen(engine::Vector2 window, engine::Vector2& screen) const;
    // The inverse: where a screen pixel is shown, in window coordinates.
    engine::Vector2 ScreenToWindow(engine::Vector2 screen) const;
    // The next Present also reads the window's whole picture (drawable pixels, RGBA, rows from
    // the top) into CapturedPixels(): a screenshot of the window as shown.
    void RequestCapture() { _captureRequested = true; }
    bool CaptureRequested() const { return _captureRequested; }
    const std::vector<uint8_t>& CapturedPixels() const { return _captured; }
    int CapturedWidth() const { return _capturedWidth; }
    int CapturedHeight() const { return _capturedHeight; }
    // The window's size in points.
    void WindowSize(int& width, int& height) const;
    SDL_Window* Handle() const { return _window; }
    unsigned Id() const;
    const std::string& Description() const { return _description; }

private:
    SdlWindow() = default;
    // Where the screen's picture lies in the drawable, in drawable pixels from the bottom-left.
    void Letterbox(int drawableWidth, int drawableHeight, int width, int height, int box[4]) const;
    void TurnWith(int width, int height);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    int _swapInterval = -1;
    int _screenWidth = 0, _screenHeight = 0;  // of the last Present
    int _turnedWidth = 0, _turnedHeight = 0;  // the size the last turn asked for, until seen
    int _shapeSize[2][2] = {{0, 0}, {0, 0}};  // portrait, landscape: the size it last had
    std::string _description;
    bool _videoStarted = false;
    bool _captureRequested = false;
    std::vector<uint8_t> _captured;
    int _capturedWidth = 0, _capturedHeight = 0;
};
