/*
 * Opens a desktop window with an OpenGL ES context and copies a finished framebuffer into it once
 * per Present. Present records the picture's size, and the pointer conversions use that size;
 * until the first Present, the size given to Create stands in. Letterbox computes the rectangle
 * used both for drawing and for converting coordinates, so pointer positions match what is seen.
 * When the picture changes between portrait and landscape, TurnWith resizes the window and notes
 * the size it asked for, which TakeOwnResize later compares with the reported resize.
 */
#include "backend/sdl/SdlWindow.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", both, or "no DISPLAY or WAYLAND_DISPLAY".
std::string DisplayNamed() {
    // A variable that is set but empty counts as unset, both here and in the driver choice in
    // Create.
    std::string named;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
        }
    }
    return named.empty() ? "no DISPLAY or WAYLAND_DISPLAY" : named;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int screenWidth,
                                             int screenHeight, std::string& error) {
    // The constructor is private, so std::make_unique cannot reach it. Each early return below
    // destroys this partly built object, and its destructor releases whatever was made so far.
    std::unique_ptr<SdlWindow> w(new SdlWindow);
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // real touches arrive as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // OpenGL ES through EGL, as on a phone, rather than through GLX's ES profile.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Only the desktop's own video drivers are tried, those of the display the environment
    // names, unless SDL_VIDEODRIVER asks for another.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string display = DisplayNamed();
    if (!(asked && *asked)) {
        const char* x = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // X11 first where both are named, as SDL itself prefers.
        const std::string drivers = std::string(x && *x ? "x11" : "") +
                                    (x && *x && wayland && *wayland ? "," : "") +
                                    (wayland && *wayland ? "wayland" : "");
        // With both variables set the list is "x11,wayland", tried in that order. The hint has to
        // be in place before SDL_InitSubSystem, which picks the driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "cannot connect to the display (" + display + "): " + SDL_GetError() +
                "; check that the desktop is running, or unset DISPLAY and WAYLAND_DISPLAY to see "
                "the tour drawn offscreen";
        return nullptr;
    }
    // Set only once the subsystem has started, so a failed start is not matched by a quit, while
    // every later failure is.
    w->_videoStarted = true;
    // Where the display does not answer (DISPLAY naming no X server, a Wayland socket that is
    // gone) SDL falls back to a driver that shows nothing, and the app would run unseen until
    // killed. Only a desktop's own drivers open the window, unless SDL_VIDEODRIVER asks for one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool desktop =
        driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    if (!desktop && !(asked && *asked)) {
        error = "cannot connect to the display (" + display + "): SDL started its '" +
                std::string(driver ? driver : "?") +
                "' driver, which shows nothing; check that the desktop is running, or unset "
                "DISPLAY and WAYLAND_DISPLAY to see the tour drawn offscreen";
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must come
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // A window that shows the whole phone screen: at most 85% of the desktop's height.
    int width = screenWidth, height = screenHeight;
    // These bounds stand if the query fails, since its result is not checked.
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    // The 1.0 keeps a small screen from being enlarged. A 640 x 1360 screen on a 1280 x 800
    // desktop gives min(1, 680 / 1360, 1088 / 640) = 0.5, a window of 320 x 680.
    double scale = std::min({1.0, usable.h * 0.85 / height, usable.w * 0.85 / width});
    // The floor of 200 applies to each side separately, so a very long, thin screen can lose its
    // aspect here; Letterbox then fills the difference with surround.
    width = std::max(200, static_cast<int>(width * scale));
    height = std::max(200, static_cast<int>(height * scale));
    w->_window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->_window) {
        error = std::string("the window could not be opened (") + SDL_GetError() + ")";
        return nullptr;
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        error = std::string("no OpenGL ES 3.0 context for the window (") + SDL_GetError() +
                "): install Mesa's drivers (libgl1-mesa-dri, libegl-mesa0, libgles2)";
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    // glGetString may return null, from which a std::string must not be built.
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    w->_description = std::string(SDL_GetCurrentVideoDriver()) + ", " + text(GL_RENDERER) + ", " +
                      text(GL_VERSION);
    // Lets the first Present already notice a turn, and lets WindowToScreen work before anything
    // has been shown.
    w->_screenWidth = screenWidth;
    w->_screenHeight = screenHeight;
    return w;
}

// Releases in reverse order of creation: the context needs its window, and both need the video
// subsystem. The checks cover an object that Create abandoned halfway.
SdlWindow::~SdlWindow() {
    if (_context) {
        SDL_GL_DeleteContext(_context);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    if (_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

unsigned SdlWindow::Id() const {
    return SDL_GetWindowID(_window);
}

void SdlWindow::SetSwapInterval(int interval) {
    interval = std::clamp(interval, 0, 4);
    // The field starts at -1, which no clamped value equals, so the first call reaches the driver.
    // The requested interval is remembered even when the fallback of 1 was used, so repeating a
    // request does not ask the driver again.
    if (interval != _swapInterval) {
        if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) {
            SDL_GL_SetSwapInterval(1);  // not every driver waits for several refreshes
        }
        _swapInterval = interval;
    }
}

void SdlWindow::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(_window, &width, &height);
}

// Takes the smaller of the two ratios so that the whole picture fits, and centres it. A 400 x 1600
// picture in a 1000 x 800 drawable has scale 0.5 and box {400, 0, 200, 800}. The picture's width
// and height are divisors and must not be zero.
void SdlWindow::Letterbox(int drawableWidth, int drawableHeight, int width, int height,
                          int box[4]) const {
    double scale = std::min(static_cast<double>(drawableWidth) / width,
                            static_cast<double>(drawableHeight) / height);
    int w = static_cast<int>(width * scale);
    int h = static_cast<int>(height * scale);
    box[0] = (drawableWidth - w) / 2;
    box[1] = (drawableHeight - h) / 2;
    box[2] = w;
    box[3] = h;
}

bool SdlWindow::TakeOwnResize(int width, int height) {
    // Zero means no turn is pending. A different size leaves the pending one in place, so an
    // intermediate resize does not use it up.
    if (_turnedWidth == 0 || width != _turnedWidth || height != _turnedHeight) {
        return false;
    }
    _turnedWidth = _turnedHeight = 0;
    return true;
}

void SdlWindow::TurnWith(int width, int height) {
    int ww = 0, wh = 0, x = 0, y = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GetWindowPosition(_window, &x, &y);
    if (ww == wh || (ww > wh) == (width > height) ||
        (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) {
        return;  // already of the screen's shape, or the desktop decides its size
    }
    // The same window turned a quarter: width and height swap, about the same centre; turned back,
    // it takes the size it had in that shape again (a turn that had to shrink it is undone).
    const int from = ww > wh ? 1 : 0, to = 1 - from;
    // Saved before the change, so a size the user chose is kept too. In an 800 x 1800 usable area,
    // a 600 x 1520 window turns to 760 x 300; turning back restores 600 x 1520, where a plain swap
    // would give 300 x 760.
    _shapeSize[from][0] = ww;
    _shapeSize[from][1] = wh;
    int nw = wh, nh = ww;
    if (_shapeSize[to][0] > 0) {
        nw = _shapeSize[to][0];
        nh = _shapeSize[to][1];
    }
    // Zeros mean the bounds are unknown, and then both the scaling and the clamping below are
    // skipped.
    SDL_Rect usable{0, 0, 0, 0};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(_window));
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double scale = std::min({1.0, usable.w * 0.95 / nw, usable.h * 0.95 / nh});
        nw = std::max(200, static_cast<int>(nw * scale));
        nh = std::max(200, static_cast<int>(nh * scale));
    }
    // Half the change in size moves the corner: a 400 x 800 window at (100, 50) becoming 800 x 400
    // goes to (-100, 250), which the clamp then brings back onto the desktop.
    int nx = x + (ww - nw) / 2, ny = y + (wh - nh) / 2;
    if (usable.w > 0 && usable.h > 0) {
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // forbids, when the window is larger than the usable area.
        nx = std::clamp(nx, usable.x, std::max(usable.x, usable.x + usable.w - nw));
        ny = std::clamp(ny, usable.y, std::max(usable.y, usable.y + usable.h - nh));
    }
    // Noted before the resize is requested, so the size is on record when the resulting event is
    // read.
    _turnedWidth = nw;
    _turnedHeight = nh;
    SDL_SetWindowSize(_window, nw, nh);
    SDL_SetWindowPosition(_window, nx, ny);
}

void SdlWindow::Present(unsigned framebuffer, int width, int height) {
    // Compares with the previous picture, not with the window, so a window the user reshaped is
    // left alone until the picture itself turns.
    const bool turned = _screenWidth > 0 && width > 0 && height > 0 &&
                        (_screenWidth > _screenHeight) != (width > height);
    if (turned) {
        TurnWith(width, height);
    }
    _screenWidth = width;
    _screenHeight = height;
    int dw = 0, dh = 0;
    // Asked after any turn, and in pixels rather than points, which differ on HiDPI displays.
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glClearColor(0.07f, 0.08f, 0.07f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (width > 0 && height > 0) {
        int box[4];
        Letterbox(dw, dh, width, height, box);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // Both rectangles count rows from the bottom, so the picture stays upright.
        glBlitFramebuffer(0, 0, width, height, box[0], box[1], box[0] + box[2], box[1] + box[3],
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    // Read before the swap, because the back buffer's contents are undefined after it.
    if (_captureRequested) {
        _captureRequested = false;
        std::vector<uint8_t> rows(static_cast<size_t>(dw) * dh * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        _captured.resize(rows.size());
        const size_t stride = static_cast<size_t>(dw) * 4;
        for (int y = 0; y < dh; ++y) {
            // OpenGL returns the bottom row first, so the rows are reversed: with dh = 3, output
            // row 0 comes from row 2.
            std::copy_n(rows.begin() + static_cast<ptrdiff_t>((dh - 1 - y) * stride), stride,
                        _captured.begin() + static_cast<ptrdiff_t>(y * stride));
        }
        _capturedWidth = dw;
        _capturedHeight = dh;
    }
    SDL_GL_SwapWindow(_window);
}

engine::Vector2 SdlWindow::ScreenToWindow(engine::Vector2 screen) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    int box[4];
    Letterbox(dw, dh, _screenWidth, _screenHeight, box);
    // box[1] is the gap below the picture, while window coordinates start at the top. The two gaps
    // can differ by a pixel: with dh = 801 and a box 800 high, box[1] is 0 and top is 1.
    float top = static_cast<float>(dh - box[1] - box[3]);
    float px = static_cast<float>(box[0]) +
               screen.x * static_cast<float>(box[2]) / static_cast<float>(_screenWidth);
    float py = top + screen.y * static_cast<float>(box[3]) / static_cast<float>(_screenHeight);
    return {px * static_cast<float>(ww) / static_cast<float>(dw),
            py * static_cast<float>(wh) / static_cast<float>(dh)};
}

bool SdlWindow::WindowToScreen(engine::Vector2 window, engine::Vector2& screen) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    if (ww <= 0 || wh <= 0 || _screenWidth <= 0) {
        return false;
    }
    // Points to drawable pixels (HiDPI), then into the letterboxed picture (y from the top).
    float px = window.x * static_cast<float>(dw) / static_cast<float>(ww);
    // With 500 x 400 points, a 1000 x 800 drawable and a 400 x 1600 screen, point (250, 200)
    // becomes pixel (500, 400), then screen position (200, 800), the picture's centre.
    float py = window.y * static_cast<float>(dh) / static_cast<float>(wh);
    int box[4];
    Letterbox(dw, dh, _screenWidth, _screenHeight, box);
    float top = static_cast<float>(dh - box[1] - box[3]);
    screen.x = (px - static_cast<float>(box[0])) * static_cast<float>(_screenWidth) /
               static_cast<float>(box[2]);
    screen.y = (py - top) * static_cast<float>(_screenHeight) / static_cast<float>(box[3]);
    // The position is already written when this returns false for a point outside the picture. The
    // far edges are excluded, so an accepted position truncates to a valid pixel.
    return screen.x >= 0 && screen.y >= 0 && screen.x < static_cast<float>(_screenWidth) &&
           screen.y < static_cast<float>(_screenHeight);
}
