#include "main/desktop/DesktopRunner.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

#include "engine/ShippedFiles.h"
#include "main/desktop/DesktopApp.h"
#include "main/desktop/OffscreenRendering.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"
#include "main/runner/ScriptedCards.h"

namespace fs = std::filesystem;

namespace {

// Where the tour's pictures go: --out DIR, else $XDG_STATE_HOME/morvanta/tour.
fs::path TourFolder(const RunnerOptions& options) {
    if (!options.outDir.empty()) {
        return options.outDir;
    }
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return fs::path(state) / "morvanta" / "tour";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "state" / "morvanta" / "tour";
}

}  // namespace

int RunTour(const RunnerOptions& options, const MakeTracking& makeTracking) {
    fs::path file = engine::ShippedFiles::AssetsFolder() / "tour" / "tour.scenario";
    NameCatalogue names = NameCatalogue::FromApp();
    ScenarioScript script = ScenarioParser(&names).ParseFile(file.string());
    if (!script.Ok()) {
        std::ostringstream unused;
        return ScenarioRunner(ScenarioRunSettings{}, unused, std::cerr).Run(script);
    }
    ScenarioRunSettings settings;
    fs::path temporary;
    try {
        // A first launch in fresh folders: the tour never touches the user's own files.
        temporary = PrepareRunFolders(settings.harness.paths, "tour");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvanta: cannot prepare the tour's folders: %s\n", e.what());
        return 2;
    }
    settings.harness.screenWidth = options.screenWidth;
    settings.harness.screenHeight = options.screenHeight;
    settings.harness.makeTracking = makeTracking;
    settings.devices.showCard = scriptedcards::Show;
    settings.devices.hideCard = scriptedcards::Hide;
    settings.outDir = TourFolder(options);
    settings.echoLevel = options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning;
    std::error_code ec;
    fs::create_directories(settings.outDir, ec);
    std::fprintf(stderr,
                 "morvanta: no display here (DISPLAY and WAYLAND_DISPLAY are unset): showing a "
                 "short tour of the app drawn offscreen instead\n");
    int result = ScenarioRunner::EXIT_FAILED;
    {
        auto rendering = OffscreenRendering::ForScenario(settings);
        if (!rendering) {
            return 1;
        }
        std::ostringstream dumps;
        ScenarioRunner runner(settings, dumps, std::cerr);
        result = runner.Run(script);
    }
    if (!temporary.empty()) {
        fs::remove_all(temporary, ec);
    }
    for (const ScenarioCommand& c : script.commands) {
        if (c.kind == CommandKind::Screenshot && fs::exists(settings.outDir / c.name, ec)) {
            std::printf("%s\n", fs::absolute(settings.outDir / c.name, ec).c_str());
        }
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
    if (options.paths.picturesDir.empty() && !defaults.notice.empty()) {
        std::fprintf(stderr, "morvanta: %s\n", defaults.notice.c_str());
    }
    std::string error;
    const std::unique_ptr<SettingsFolderLock> lock =
        SettingsFolderLock::Take(prepared.paths.configDir, error);
    if (!lock) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<DesktopApp> app = DesktopApp::Create(
        prepared, options.tracking == TrackingMode::Frames ? camera.make : camera.makeThreaded,
        error);
    if (!app) {
        std::fprintf(stderr, "morvanta: cannot open the app's window: %s\n", error.c_str());
        return 1;
    }
    return app->Run();
}
