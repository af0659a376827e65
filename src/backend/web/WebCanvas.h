#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"

// The page's canvas and its WebGL 2 context, on which the GLES 3 renderer runs unchanged. The
// canvas fills the page's safe area (the page's style keeps notches and rounded corners clear);
// its drawing buffer is its size on the page times the device's pixel ratio, so the app draws at
// the phone's real resolution.
class WebCanvas {
public:
    // Null with `error` when the browser gives no WebGL 2 context for the canvas `selector`.
    static std::unique_ptr<WebCanvas> Create(const std::string& selector, std::string& error);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Sizes the drawing buffer to the canvas's size on the page times the pixel ratio; true when
    // that size changed since the last call.
    bool FitToPage();
    int Width() const { return _width; }    // drawing-buffer pixels
    int Height() const { return _height; }  // drawing-buffer pixels
    double PixelRatio() const { return _pixelRatio; }

    // Shows the framebuffer `framebuffer` (`width` x `height`) on the canvas: pixel for pixel when
    // the sizes match, else scaled to fit with its aspect kept (a fixed emulated screen).
    void Present(unsigned framebuffer, int width, int height);
    // A point on the canvas in page (CSS) pixels from its top-left corner, as a pixel of the
    // screen last presented; false when it lies outside the screen's picture.
    bool PageToScreen(engine::Vector2 page, engine::Vector2& screen) const;

    // "WebGL 2.0 (OpenGL ES 3.0 Chromium), ANGLE (SwiftShader ...)".
    const std::string& Description() const { return _description; }

private:
    WebCanvas() = default;
    // Where a `width` x `height` screen lies on the drawing buffer: x, y from the bottom-left, w,
    // h.
    void Box(int width, int height, int box[4]) const;

    std::string _selector;
    int _context = 0;
    int _width = 0, _height = 0;
    double _pixelRatio = 1.0;
    int _screenWidth = 0, _screenHeight = 0;  // of the last Present
    std::string _description;
};
