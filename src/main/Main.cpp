#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/BuildInfo.h"
#include "main/desktop/OffscreenRendering.h"
#include "main/harness/HeadlessHarness.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/RunnerOptions.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"

namespace fs = std::filesystem;

namespace {

// Camera sources this build can open. The tracking layer's sources (webcam, video file, image
// folder) join them when it is built in.
bool CameraAvailable(const std::string& camera, std::string& error) {
    if (camera.empty() || camera == "scripted" || camera == "virtual") {
        return true;
    }
    error = "camera source '" + camera +
            "' cannot be opened by this build: it has only the scripted and the virtual camera "
            "(use --camera scripted or --camera virtual)";
    return false;
}

// Reads the whole scenario, checks it against every scene of the app, then runs it. Folders not
// given on the command line are fresh temporary ones, removed afterwards, so a scenario starts
// as a first launch unless it says otherwise.
int RunScript(const RunnerOptions& options) {
    NameCatalogue names = NameCatalogue::FromApp();
    ScenarioParser parser(&names);
    ScenarioScript script = parser.ParseFile(options.script);
    ScenarioRunSettings settings;
    if (!script.Ok()) {
        std::ostringstream unused;
        return ScenarioRunner(settings, unused, std::cerr).Run(script);
    }

    AppPaths& paths = settings.harness.paths;
    paths = options.paths;
    fs::path temporary;
    try {
        if (paths.dataDir.empty() || paths.configDir.empty() || paths.picturesDir.empty()) {
            temporary = MakeTempFolder("scenario");
        }
        if (paths.dataDir.empty()) {
            paths.dataDir = temporary / "data";
        }
        if (paths.configDir.empty()) {
            paths.configDir = temporary / "config";
        }
        if (paths.picturesDir.empty()) {
            paths.picturesDir = temporary / "pictures";
        }
        for (const fs::path& dir : {paths.dataDir, paths.configDir, paths.picturesDir}) {
            fs::create_directories(dir);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvanta: cannot prepare the run's folders: %s\n", e.what());
        return ScenarioRunner::EXIT_UNREADABLE;
    }
    paths.rawFilesDir = AppPaths::FromEnvironment().rawFilesDir;
    settings.harness.screenWidth = options.screenWidth;
    settings.harness.screenHeight = options.screenHeight;
    settings.harness.frameTime = 1.0 / options.fps;
    settings.harness.echoLog = true;
    settings.realtime = options.realtime;
    settings.outDir = options.outDir.empty() ? fs::path(".") : fs::path(options.outDir);
    settings.dumpAtEnd = options.dumpTree;
    settings.echoLevel = options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning;

    int result = ScenarioRunner::EXIT_FAILED;
    {
        auto rendering = OffscreenRendering::ForScenario(settings);
        ScenarioRunner runner(settings, std::cout, std::cerr);
        result = runner.Run(script);
    }
    if (!temporary.empty()) {
        std::error_code ec;
        fs::remove_all(temporary, ec);
    }
    return result;
}

// Runs the app offscreen until it quits or the time runs out.
int RunHeadless(const RunnerOptions& options) {
    HeadlessHarness::Options h;
    AppPaths defaults = AppPaths::FromEnvironment();
    h.paths.dataDir = options.paths.dataDir.empty() ? defaults.dataDir : options.paths.dataDir;
    h.paths.configDir =
        options.paths.configDir.empty() ? defaults.configDir : options.paths.configDir;
    h.paths.picturesDir =
        options.paths.picturesDir.empty() ? defaults.picturesDir : options.paths.picturesDir;
    h.paths.rawFilesDir = defaults.rawFilesDir;
    h.screenWidth = options.screenWidth;
    h.screenHeight = options.screenHeight;
    h.frameTime = 1.0 / options.fps;
    h.echoLog = true;
    HeadlessHarness app(h);
    app.GetLog().SetEchoLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);

    std::string scene;
    auto start = std::chrono::steady_clock::now();
    double appSeconds = 0.0;
    while (!app.QuitRequested()) {
        if (options.seconds > 0 && appSeconds >= options.seconds - 1e-9) {
            break;
        }
        app.Step();
        appSeconds += h.frameTime;
        if (app.ActiveSceneName() != scene) {
            scene = app.ActiveSceneName();
            std::printf("scene: %s\n", scene.c_str());
            std::fflush(stdout);
        }
        if (options.realtime) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(appSeconds));
        }
    }
    app.GetEngine().Shutdown();
    std::printf("%s after %.2f s of app time\n", app.QuitRequested() ? "quit" : "stopped",
                appSeconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseRunnerOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(RunnerUsage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("morvanta %s\n", engine::build::VERSION);
        return 0;
    }
    if (!CameraAvailable(options->camera, error)) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 2;
    }
    if (!options->script.empty()) {
        return RunScript(*options);
    }
    if (!options->headless) {
        std::fprintf(stderr,
                     "morvanta: this build has no window backend yet; running headless in real "
                     "time (use --headless to choose explicitly)\n");
        RunnerOptions realtime = *options;
        realtime.realtime = true;
        return RunHeadless(realtime);
    }
    return RunHeadless(*options);
}
