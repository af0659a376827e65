/*
 * Starts the windowed app where a display is configured, and otherwise runs the short offscreen
 * tour. RunDesktop prepares the folders, takes the settings folder lock, creates the DesktopApp
 * and runs it to its end, in that order, so nothing opens while another holder has the lock.
 * RunTour only fills in the tour's settings and prints the pictures it made.
 */
#include "main/desktop/DesktopRunner.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/ShippedFiles.h"
#include "main/desktop/DesktopApp.h"
#include "main/desktop/OffscreenRendering.h"
#include "main/runner/ShippedTour.h"

namespace fs = std::filesystem;

namespace {

// Where the tour's pictures go: --out DIR, else $XDG_STATE_HOME/morvanta/tour.
fs::path TourFolder(const RunnerOptions& options) {
    if (!options.outDir.empty()) {
        return options.outDir;
    }
    // Only an absolute path is accepted. With neither variable usable, the pictures go to
    // /tmp/.local/state/morvanta/tour.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return fs::path(state) / "morvanta" / "tour";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "state" / "morvanta" / "tour";
}

}  // namespace

int RunTour(const RunnerOptions& options, const MakeTracking& makeTracking) {
    TourSettings tour;
    tour.screenWidth = options.screenWidth;
    tour.screenHeight = options.screenHeight;
    tour.makeTracking = makeTracking;
    tour.outDir = TourFolder(options);
    tour.verbose = options.verbose;
    // The shared_ptr<void> lets the tour keep the renderer alive without knowing its type. It is
    // null when offscreen drawing is impossible.
    tour.attachDrawing = [](ScenarioRunSettings& settings) -> std::shared_ptr<void> {
        return OffscreenRendering::ForScenario(settings);
    };
    std::fprintf(stderr,
                 "morvanta: no display here (DISPLAY and WAYLAND_DISPLAY are unset): showing a "
                 "short tour of the app drawn offscreen instead\n");
    std::vector<fs::path> pictures;
    int result = RunShippedTour(tour, pictures);
    // Paths go to stdout and the notice above to stderr, so the output can be piped. They are
    // printed whatever the result.
    for (const fs::path& picture : pictures) {
        std::printf("%s\n", picture.c_str());
    }
    return result;
}

int RunDesktop(const RunnerOptions& options, const CameraChoice& camera) {
    if (!HasDisplay()) {
        return RunTour(options, camera.make);
    }
    // The folders first, as the headless app does: a file in their way is said before any
    // window opens.
    RunnerOptions prepared = options;
    const AppPaths defaults = AppPaths::FromEnvironment();
    try {
        PrepareRunFolders(prepared.paths, "run", &defaults);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvanta: cannot prepare the app's folders: %s\n", e.what());
        return 2;
    }
    // Tests the caller's options, not the prepared copy, to learn whether the user named a
    // pictures folder.
    if (options.paths.picturesDir.empty() && !defaults.notice.empty()) {
        std::fprintf(stderr, "morvanta: %s\n", defaults.notice.c_str());
    }
    std::string error;
    // Declared before the app, so it is released only after the app is destroyed.
    const std::unique_ptr<SettingsFolderLock> lock =
        SettingsFolderLock::Take(prepared.paths.configDir, error);
    if (!lock) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 1;
    }
    // Tracking gets its own thread unless frames were asked for, so a slow camera does not hold up
    // drawing.
    std::unique_ptr<DesktopApp> app = DesktopApp::Create(
        prepared, options.tracking == TrackingMode::Frames ? camera.make : camera.makeThreaded,
        error);
    if (!app) {
        std::fprintf(stderr, "morvanta: cannot open the app's window: %s\n", error.c_str());
        return 1;
    }
    return app->Run();
}
