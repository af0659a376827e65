#include "backend/web/WebCanvas.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

std::unique_ptr<WebCanvas> WebCanvas::Create(const std::string& selector, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;  // the renderer draws into its own framebuffer
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (context <= 0) {
        error = "this browser gives no WebGL 2 context (error " + std::to_string(context) +
                "); turn on hardware acceleration or use a newer browser";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the WebGL 2 context could not be made current";
        return nullptr;
    }
    std::unique_ptr<WebCanvas> canvas(new WebCanvas);
    canvas->_selector = selector;
    canvas->_context = static_cast<int>(context);
    auto text = [](GLenum name) {
        const char* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    canvas->_description = text(GL_VERSION) + ", " + text(GL_RENDERER);
    canvas->FitToPage();
    return canvas;
}

WebCanvas::~WebCanvas() {
    if (_context > 0) {
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(_context));
    }
}

bool WebCanvas::FitToPage() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(_selector.c_str(), &cssWidth, &cssHeight);
    _pixelRatio = std::max(1.0, emscripten_get_device_pixel_ratio());
    int width = std::max(1, static_cast<int>(std::lround(cssWidth * _pixelRatio)));
    int height = std::max(1, static_cast<int>(std::lround(cssHeight * _pixelRatio)));
    if (width == _width && height == _height) {
        return false;
    }
    _width = width;
    _height = height;
    emscripten_set_canvas_element_size(_selector.c_str(), width, height);
    return true;
}

void WebCanvas::Box(int width, int height, int box[4]) const {
    if (width == _width && height == _height) {
        box[0] = box[1] = 0;
        box[2] = width;
        box[3] = height;
        return;
    }
    double scale = std::min(static_cast<double>(_width) / std::max(width, 1),
                            static_cast<double>(_height) / std::max(height, 1));
    box[2] = std::max(1, static_cast<int>(std::lround(width * scale)));
    box[3] = std::max(1, static_cast<int>(std::lround(height * scale)));
    box[0] = (_width - box[2]) / 2;
    box[1] = (_height - box[3]) / 2;
}

void WebCanvas::Present(unsigned framebuffer, int width, int height) {
    _screenWidth = width;
    _screenHeight = height;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, _width, _height);
    if (width != _width || height != _height) {
        glClearColor(0.07f, 0.08f, 0.07f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (width > 0 && height > 0) {
        int box[4];
        Box(width, height, box);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(0, 0, width, height, box[0], box[1], box[0] + box[2], box[1] + box[3],
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    // The browser shows the drawing buffer when this animation frame's callback returns.
}

bool WebCanvas::PageToScreen(engine::Vector2 page, engine::Vector2& screen) const {
    if (_screenWidth <= 0 || _screenHeight <= 0) {
        return false;
    }
    int box[4];
    Box(_screenWidth, _screenHeight, box);
    // Drawing-buffer pixels from the top-left corner.
    double x = page.x * _pixelRatio;
    double y = page.y * _pixelRatio;
    double top = _height - (box[1] + box[3]);
    double sx = (x - box[0]) * _screenWidth / box[2];
    double sy = (y - top) * _screenHeight / box[3];
    screen = {static_cast<float>(sx), static_cast<float>(sy)};
    return sx >= 0 && sy >= 0 && sx < _screenWidth && sy < _screenHeight;
}
