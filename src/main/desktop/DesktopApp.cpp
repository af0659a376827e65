/*
 * Runs the app in an SDL window by joining a window, a GL renderer, the headless harness, input
 * and audio. Create builds them in order of dependence and gives up with an error if the folders,
 * window or renderer fail, while a missing log file or sound does not stop it. RunFrame then polls
 * input, steps the engine by the measured time, presents the picture if needed and waits for the
 * next frame. Finish shuts the engine down once, whether it is reached from a frame, from Run or
 * from the destructor.
 */
#include "main/desktop/DesktopApp.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "backend/gles/GlesRenderer.h"
#include "backend/sdl/SdlAudioOutput.h"
#include "backend/sdl/SdlInput.h"
#include "backend/sdl/SdlWindow.h"
#include "engine/ShippedFiles.h"
#include "engine/audio/AudioMixer.h"
#include "services/desktop/DesktopDocumentService.h"
#include "services/desktop/DesktopShareService.h"

namespace fs = std::filesystem;

bool HasDisplay() {
    // A variable set to an empty string counts as unset. No connection is tried, so a stale value
    // still reports a display.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

fs::path OpenLogFile(engine::Log& log, std::string& error) {
    fs::path folder;
    // A relative XDG_STATE_HOME is ignored: with the value "state", the log goes under HOME
    // instead.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        folder = fs::path(state) / "morvanta";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = fs::path(home) / ".local" / "state" / "morvanta";
    } else {
        error = "neither XDG_STATE_HOME nor HOME is set";
        return {};
    }
    std::error_code ec;
    // A failure here is not reported on its own; it shows when the file cannot be opened below.
    fs::create_directories(folder, ec);
    fs::path file = folder / "morvanta.log";
    if (fs::exists(file, ec)) {
        // Must come before the open, which empties the file. The rename replaces an older
        // morvanta.log.1, so one earlier run is kept.
        fs::rename(file, folder / "morvanta.log.1", ec);
    }
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) {
        error = "cannot write " + file.string() + " (check the folder's permissions)";
        return {};
    }
    // The sink below shares ownership, so the file stays open after this function returns and
    // closes when the last copy of the sink goes.
    std::shared_ptr<std::FILE> handle(out, [](std::FILE* f) { std::fclose(f); });
    log.SetLineSink([handle](engine::LogLevel level, std::string_view text) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The stamp takes 19 characters and a terminator, well within 32.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        // The text is a string_view and need not end in a null, so its length is passed. The flush
        // after it keeps the last lines in the file if the process dies.
        std::fprintf(handle.get(), "%s [%s] %.*s\n", stamp, engine::LogLevelName(level),
                     static_cast<int>(text.size()), text.data());
        std::fflush(handle.get());
    });
    return file;
}

void UseDesktopServices(HeadlessHarness::Options& options) {
    // Factories rather than finished services, because each service needs the engine, or its log,
    // of the launch it belongs to.
    options.makeDocuments =
        [](engine::Engine& engine) -> std::unique_ptr<services::DocumentService> {
        return std::make_unique<services::DesktopDocumentService>(engine.GetLog());
    };
    options.makeShare = [](engine::Engine& engine) -> std::unique_ptr<services::ShareService> {
        return std::make_unique<services::DesktopShareService>(engine);
    };
}

std::unique_ptr<DesktopApp> DesktopApp::Create(const RunnerOptions& options,
                                               const MakeTracking& makeTracking,
                                               std::string& error) {
    // The folders first: a file in their way is said before any window opens.
    AppPaths paths = options.paths;
    try {
        const AppPaths defaults = AppPaths::FromEnvironment();
        PrepareRunFolders(paths, "run", &defaults);
    } catch (const std::exception& e) {
        error = std::string("cannot prepare the app's folders: ") + e.what();
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used. On an early return this pointer
    // frees whatever has been built so far.
    std::unique_ptr<DesktopApp> app(new DesktopApp);
    app->_options = options;
    // The window comes before the renderer, which needs a GL context to create its objects.
    app->_window =
        SdlWindow::Create("Morvanta Dino AR", options.screenWidth, options.screenHeight, error);
    if (!app->_window) {
        return nullptr;
    }
    GlesRenderer::Settings settings;
    settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
    app->_renderer = GlesRenderer::Create(settings, error);
    if (!app->_renderer) {
        return nullptr;
    }

    HeadlessHarness::Options h;
    h.paths = paths;
    h.screenWidth = options.screenWidth;
    h.screenHeight = options.screenHeight;
    h.frameTime = 1.0 / options.fps;
    h.echoLog = true;
    h.makeTracking = makeTracking;
    GlesRenderer* renderer = app->_renderer.get();
    // Captures a plain pointer. This holds because _renderer is declared before _harness and is
    // therefore destroyed after it.
    h.addSystems = [renderer](engine::Engine& e) { renderer->Attach(e); };
    UseDesktopServices(h);
    app->_harness = std::make_unique<HeadlessHarness>(h);
    engine::Log& log = app->_harness->GetLog();
    log.SetEchoLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    std::string logError;
    fs::path logFile = OpenLogFile(log, logError);
    if (logFile.empty()) {
        log.Warning("No log file: " + logError);
    } else {
        log.Info("Log file: " + logFile.string());
    }
    log.Info("Window: " + app->_window->Description());

    app->_input = std::make_unique<SdlInput>(*app->_window);
    // Without a mixer there is no sound output, and if the device does not open the app carries on
    // silently.
    if (auto* mixer = app->_harness->GetEngine().GetSystem<engine::AudioMixer>()) {
        app->_audio = std::make_unique<SdlAudioOutput>(*mixer, log);
        if (app->_audio->Open()) {
            log.Info("Sound: " + app->_audio->Description());
        }
    }
    // Taken last, so the time spent loading is not counted in the first frame.
    app->_last = std::chrono::steady_clock::now();
    return app;
}

DesktopApp::~DesktopApp() {
    Finish();
}

void DesktopApp::Finish() {
    // Makes a second call harmless, and covers an app whose creation failed before it had a
    // harness.
    if (_finished || !_harness) {
        return;
    }
    _finished = true;
    if (_audio) {
        // The output holds a reference to the engine's mixer, so it is closed before the engine
        // shuts down.
        _audio->Close();
    }
    _harness->GetEngine().Shutdown();
    _audio.reset();
}

bool DesktopApp::RunFrame() {
    if (_finished) {
        return false;
    }
    engine::Engine& engine = _harness->GetEngine();
    SdlInput::Outcome outcome;
    _input->Poll(engine, outcome);
    // Acts only on a change, so repeated window events neither pause twice nor log twice.
    if (outcome.pause && *outcome.pause != _paused) {
        _paused = *outcome.pause;
        engine.SetPaused(_paused);
        engine.GetLog().Info(_paused ? "Paused: the window was left" : "Resumed");
    }
    if (outcome.quit || _harness->QuitRequested()) {
        Finish();
        return false;
    }
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - _last).count();
    // Updated while paused too, so the first step after resuming does not include the pause.
    _last = now;
    // A long stall (a debugger, a dragged window) counts as one slow frame, not a jump in time.
    dt = std::min(std::max(dt, 0.0), 0.1);
    // Set anew each frame because the app can change its vertical-sync setting while it runs.
    _window->SetSwapInterval(engine.GetTime().VSyncCount());
    if (!_paused) {
        _harness->SetFrameTime(dt);
        _harness->Step();
    }
    // A frame that drew the picture already shown is not shown again: the window keeps it, and a
    // screen where nothing moves costs no drawing and no swap (only the engine's step).
    const bool show = !_shownOnce || outcome.showAgain || _window->CaptureRequested() ||
                      (!_paused && !engine.FrameChangedNothingDrawn());
    if (show) {
        _window->Present(_renderer->ScreenFramebuffer(), _renderer->ScreenWidth(),
                         _renderer->ScreenHeight());
        _shownOnce = true;
        ++_framesShown;
    }
    if (_paused) {
        // Paused, the loop wakes at least ten times a second. The null argument leaves the event
        // in the queue for the next Poll.
        SDL_WaitEventTimeout(nullptr, 100);
    } else if (_window->SwapInterval() == 0 || !show) {
        // Without vertical sync (or without a swap to wait for), frames are paced to the frame
        // rate asked for; an event (a touch, a key) ends the wait at once.
        auto next = now + std::chrono::duration<double>(1.0 / _options.fps);
        // Measured from the start of the frame: at 60 fps a frame that took 5 ms leaves 11.67 ms,
        // cut to 11.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            next - std::chrono::steady_clock::now());
        if (left.count() > 0) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count()));
        }
    }
    return !_harness->QuitRequested();
}

int DesktopApp::Run() {
    while (RunFrame()) {
    }
    // Needed when the last step itself asked to quit: RunFrame then returns false without
    // finishing.
    Finish();
    return 0;
}
