#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "main/harness/HeadlessHarness.h"
#include "main/runner/RunnerOptions.h"

class GlesRenderer;
class SdlAudioOutput;
class SdlInput;
class SdlWindow;

// Makes the tracking system of the app's launch (the camera that --camera chose).
using MakeTracking = std::function<std::unique_ptr<tracking::TrackingSystem>()>;

// The app in a window: the emulated phone screen drawn by the GL renderer and shown scaled in an
// SDL2 window, the window's input as the phone's touches and keys, sound through SDL2 audio,
// frames at the wall clock's pace (the engine's vertical-sync setting is the swap interval).
// Minimising or leaving the window pauses the app; closing it quits cleanly (preferences saved).
class DesktopApp {
public:
    // Null with `error` when no window or GL context can be made.
    static std::unique_ptr<DesktopApp> Create(const RunnerOptions& options,
                                              const MakeTracking& makeTracking, std::string& error);
    ~DesktopApp();

    // One frame: the window's events, one engine step (unless paused), the screen shown.
    // False once the app has quit or the window was closed.
    bool RunFrame();
    // Frames until the app ends; returns the exit code.
    int Run();

    HeadlessHarness& Harness() { return *_harness; }
    SdlWindow& Window() { return *_window; }
    GlesRenderer& Renderer() { return *_renderer; }
    bool Paused() const { return _paused; }
    // Frames shown in the window so far (a frame that drew nothing new is not shown).
    int64_t FramesShown() const { return _framesShown; }

private:
    DesktopApp() = default;
    void Finish();

    RunnerOptions _options;
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<GlesRenderer> _renderer;
    std::unique_ptr<HeadlessHarness> _harness;
    std::unique_ptr<SdlInput> _input;
    std::unique_ptr<SdlAudioOutput> _audio;
    std::chrono::steady_clock::time_point _last;
    bool _paused = false;
    bool _finished = false;
    bool _shownOnce = false;
    int64_t _framesShown = 0;
};

// The app's log file for this run: $XDG_STATE_HOME/morvanta/morvanta.log (~/.local/state when
// unset), the previous run's kept as morvanta.log.1. Every line of `log` is written there too.
// Returns the file's path, or empty (with `error`) when it cannot be opened; the app then logs
// to stderr only.
std::filesystem::path OpenLogFile(engine::Log& log, std::string& error);

// The window runner's platform services for every launch of the harness: shares go to the
// desktop (its portal's app chooser, or the in-app list of applications), documents open in the
// desktop's viewer. The gallery stays the Pictures folder. Headless runs (scenarios, the tour)
// leave the options alone and record shares and documents.
void UseDesktopServices(HeadlessHarness::Options& options);

// Whether a display server is reachable (DISPLAY or WAYLAND_DISPLAY is set).
bool HasDisplay();
