#pragma once

#include <memory>
#include <string>

#include "main/CameraChoice.h"
#include "main/harness/HeadlessHarness.h"

class GlesRenderer;
class WebAudioOutput;
class WebCanvas;
class WebInput;

// What the page's address asks of the app.
struct WebAppOptions {
    // The emulated phone screen, or 0 x 0: the page's own size at the device's pixel ratio.
    int screenWidth = 0;
    int screenHeight = 0;
    // Empty: the phone's camera, tracked on a Web Worker; else a camera source as the desktop's
    // --camera takes it ("virtual?motion=held": the built-in virtual camera).
    std::string camera;
    bool verbose = false;
};

// The app in a phone's browser: the GL renderer on the page's WebGL 2 canvas, the page's touches,
// back button and orientation as the phone's, sound through Web Audio, the preferences in the
// browser's storage, photos saved as downloads and shared through the phone's share sheet. One
// engine step every animation frame, at the browser's pace; the page hidden pauses the app.
class WebApp {
public:
    // Null with `error` (a sentence for the user) when the app cannot run in this browser.
    static std::unique_ptr<WebApp> Create(const WebAppOptions& options, std::string& error);
    ~WebApp();

    // One animation frame: the page's events, one engine step (unless paused), the screen shown.
    // False once the app has quit.
    bool Frame(double seconds);

    HeadlessHarness& Harness() { return *_harness; }
    GlesRenderer& Renderer() { return *_renderer; }

private:
    WebApp() = default;
    void FitScreen(engine::Engine& engine);
    void Quit();

    WebAppOptions _options;
    std::unique_ptr<WebCanvas> _canvas;
    std::unique_ptr<GlesRenderer> _renderer;
    std::unique_ptr<HeadlessHarness> _harness;
    std::unique_ptr<WebInput> _input;
    std::unique_ptr<WebAudioOutput> _audio;
    double _last = -1.0;
    unsigned _storedSaves = 0;
    bool _paused = false;
    bool _drawn = false;
    bool _resized = false;  // the canvas changed size (and lost its picture) since it was drawn
    bool _finished = false;
};
