/*
 * Runs the app inside a browser page. Create assembles the parts in order: the canvas, the
 * renderer, the harness with its engine, and then the input and audio, which work on that canvas
 * and engine. Frame takes one animation frame from the page's events through the screen fit and
 * the engine step to the picture on the canvas, then stores any newly saved preferences. Quit
 * shuts everything down once, whether Frame or the destructor calls it first, and from then on
 * Frame returns false.
 */
#include "main/web/WebApp.h"

#include <algorithm>

#include "backend/gles/GlesRenderer.h"
#include "backend/web/PageCameraSource.h"
#include "backend/web/WebAudioOutput.h"
#include "backend/web/WebCanvas.h"
#include "backend/web/WebDocumentService.h"
#include "backend/web/WebDownloadGallery.h"
#include "backend/web/WebInput.h"
#include "backend/web/WebPage.h"
#include "backend/web/WebShareService.h"
#include "backend/web/WebStorage.h"
#include "engine/Preferences.h"
#include "engine/ShippedFiles.h"
#include "engine/audio/AudioMixer.h"
#include "tracking/cv/adaptor/WorkerTracking.h"

namespace fs = std::filesystem;

namespace {

// The app's folders in the page's file system: the preferences in the browser's storage (when
// it gives any), everything else in memory for the visit.
AppPaths WebPaths() {
    AppPaths paths;
    fs::path session = WebStorage::SESSION_FOLDER;
    paths.configDir = WebStorage::Available() ? fs::path(WebStorage::PERSISTENT_FOLDER) / "config"
                                              : session / "config";
    paths.dataDir = session / "data";
    paths.picturesDir = session / "pictures";
    paths.rawFilesDir = engine::ShippedFiles::RawFolder();
    return paths;
}

}  // namespace

std::unique_ptr<WebApp> WebApp::Create(const WebAppOptions& options, std::string& error) {
    std::unique_ptr<WebApp> app(new WebApp);
    app->_options = options;
    app->_canvas = WebCanvas::Create("#canvas", error);
    if (!app->_canvas) {
        return nullptr;
    }
    GlesRenderer::Settings settings;
    settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
    settings.paceFrames = false;
    app->_renderer = GlesRenderer::Create(settings, error);
    if (!app->_renderer) {
        error = "the app cannot draw in this browser: " + error;
        return nullptr;
    }

    HeadlessHarness::Options h;
    h.paths = WebPaths();
    PrepareRunFolders(h.paths, "run");
    // Both sides must be positive to emulate a phone: 1080 x 0 takes the canvas size instead.
    // FitScreen tests the same condition, so the two must change together.
    bool fixed = options.screenWidth > 0 && options.screenHeight > 0;
    h.screenWidth = fixed ? options.screenWidth : app->_canvas->Width();
    h.screenHeight = fixed ? options.screenHeight : app->_canvas->Height();
    // One density-independent pixel is 1/160 inch, so a page at pixel ratio 2.625 gets 160 * 2.625
    // = 420 dpi, the same as the emulated phone.
    h.screenDpi = fixed ? 420.0f : static_cast<float>(160.0 * app->_canvas->PixelRatio());
    h.echoLog = true;
    h.platform = engine::Platform::WebBrowser;
    CameraChoice camera;
    if (options.camera.empty()) {
        const std::string raw = h.paths.rawFilesDir.string();
        camera.description = "camera: the phone's camera, tracked on a Web Worker";
        // The folder is captured by value because `raw` ends with this block, while the factory is
        // called later.
        camera.make = [raw]() -> std::unique_ptr<tracking::TrackingSystem> {
            return std::make_unique<tracking::cv::WorkerTracking>(
                std::make_unique<PageCameraSource>(), tracking::cv::WorkerTracking::Settings{raw});
        };
    } else if (!ChooseCamera(options.camera, false, h.paths.rawFilesDir.string(), camera, error)) {
        return nullptr;
    }
    h.makeTracking = camera.make;
    // The engine gets a plain pointer. It stays valid because `_renderer` is declared before
    // `_harness` and members are destroyed in reverse order, so the harness goes first.
    GlesRenderer* renderer = app->_renderer.get();
    h.addSystems = [renderer](engine::Engine& e) { renderer->Attach(e); };
    h.makeShare = [](engine::Engine& e) -> std::unique_ptr<services::ShareService> {
        return std::make_unique<WebShareService>(e);
    };
    h.makeDocuments = [](engine::Engine& e) -> std::unique_ptr<services::DocumentService> {
        return std::make_unique<WebDocumentService>(e.GetLog());
    };
    h.makeGallery =
        [](engine::Engine&,
           services::JpegEncoder& encoder) -> std::unique_ptr<services::GalleryService> {
        return std::make_unique<WebDownloadGallery>(encoder);
    };
    app->_harness = std::make_unique<HeadlessHarness>(h);
    engine::Engine& engine = app->_harness->GetEngine();
    engine::Log& log = engine.GetLog();
    log.SetEchoLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    log.Info("Canvas: " + app->_canvas->Description());
    log.Info(camera.description);
    if (!WebStorage::Available()) {
        log.Warning("The browser keeps no storage for this site (" + WebStorage::Problem() +
                    "): the app forgets its preferences when the page closes");
    }
    // The starting count is the baseline: Frame writes to storage only when the count differs from
    // it.
    app->_storedSaves = engine.GetPreferences().SavedCount();
    app->_input = std::make_unique<WebInput>(*app->_canvas);
    // Without a mixer `_audio` stays null, which Quit allows for.
    if (auto* mixer = engine.GetSystem<engine::AudioMixer>()) {
        app->_audio = std::make_unique<WebAudioOutput>(*mixer, log);
        app->_audio->Open();
    }
    // This has to come after `_input` is created, because FitScreen reads the page's orientation
    // from it.
    app->FitScreen(engine);
    return app;
}

WebApp::~WebApp() {
    Quit();
}

void WebApp::FitScreen(engine::Engine& engine) {
    engine::Screen& screen = engine.GetScreen();
    if (_options.screenWidth > 0 && _options.screenHeight > 0) {
        return;  // the emulated phone keeps its size; the canvas shows it scaled
    }
    // FitToPage stands on the left of the `||` so that it runs on every call, even when `_resized`
    // is already set. The flag then stays set until a picture is presented.
    _resized = _canvas->FitToPage() || _resized;
    screen.SetViewport(_canvas->Width(), _canvas->Height(), _input->PageOrientation());
    screen.SetDpi(static_cast<float>(160.0 * _canvas->PixelRatio()));
    _input->RequestOrientation(screen.RequestedOrientation());
}

void WebApp::Quit() {
    // The destructor also gets here for an app that Create gave up on before making the harness,
    // and after a Quit from Frame. Neither has anything left to shut down.
    if (_finished || !_harness) {
        return;
    }
    _finished = true;
    // The output was built on the engine's mixer, so it is closed before the engine shuts down.
    if (_audio) {
        _audio->Close();
    }
    _harness->GetEngine().Shutdown();  // saves the preferences
    // Storing comes after Shutdown, so that the preferences saved there are included.
    WebStorage::Store();
    _audio.reset();
}

bool WebApp::Frame(double seconds) {
    if (_finished) {
        return false;
    }
    const double started = webpage::Now();
    engine::Engine& engine = _harness->GetEngine();
    WebInput::Outcome outcome;
    _input->Poll(engine, outcome);
    // An empty `pause` leaves the state alone, and a repeated value is ignored, so the engine
    // hears only of changes.
    if (outcome.pause && *outcome.pause != _paused) {
        _paused = *outcome.pause;
        engine.SetPaused(_paused);  // saves the preferences on pause
        engine.GetLog().Info(_paused ? "Paused: the page was hidden" : "Resumed");
    }
    // The fit comes before the step, so the engine works with the page's present size. It runs
    // while paused too.
    FitScreen(engine);
    // A negative `_last` means no frame has run yet, and the first one counts as 1/60 s. Later,
    // frames at 5.000 and 5.016 give 0.016 s, while a gap of 30 s is cut to 0.1 s and a clock that
    // steps back gives 0.
    double dt = _last < 0 ? 1.0 / 60.0 : seconds - _last;
    // Updated in paused frames as well, so time spent in them is not added to the first step after
    // resuming.
    _last = seconds;
    // A long stall (a background tab, a debugger) counts as one slow frame, not a jump in time.
    dt = std::clamp(dt, 0.0, 0.1);
    if (!_paused) {
        _harness->SetFrameTime(dt);
        _harness->Step();
        // A frame that changed nothing drawn leaves the canvas as it is: the browser keeps
        // showing it, and nothing is drawn again until something moves.
        if (!engine.FrameChangedNothingDrawn() || !_drawn || _resized) {
            // Cleared only when a picture is presented, so a resize during a pause still forces
            // one on the first unpaused frame.
            _resized = false;
            _canvas->Present(_renderer->ScreenFramebuffer(), _renderer->ScreenWidth(),
                             _renderer->ScreenHeight());
        }
        // `_drawn` being false forced the presentation above, so the page is told once, after the
        // first picture is on the canvas.
        if (!_drawn) {
            _drawn = true;
            webpage::Announce("drawing");
        }
    }
    webpage::NoteFrameWork((webpage::Now() - started) * 1000.0);
    // Checked after the pause handling, so preferences saved by SetPaused are stored within the
    // same frame, even though no step runs.
    if (engine.GetPreferences().SavedCount() != _storedSaves) {
        _storedSaves = engine.GetPreferences().SavedCount();
        WebStorage::Store();
    }
    if (_harness->QuitRequested()) {
        Quit();
        _input->LeaveHistory();
        webpage::Announce("closed");
        return false;
    }
    return true;
}
