#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/BuildInfo.h"
#include "main/harness/HeadlessHarness.h"
#include "main/runner/RunnerOptions.h"

namespace {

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
    if (!options->script.empty()) {
        std::fprintf(stderr, "morvanta: scenario scripts are not supported by this build yet\n");
        return 2;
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
