/*
 * Parses the command line and starts one of three runs: a scenario script, the app headless, or
 * the app in a window. The main function answers help and version, refuses a bad --camera, then
 * looks for a script before it looks at headless, so a script wins over both other runs. The
 * script and headless runs turn the options into harness settings, with the tracking system as a
 * factory from ChooseCamera and the frame time as 1/fps. RunScript parses the options a second
 * time, because a script's header can add to them. Results and failures come back as the process's
 * exit code.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/BuildInfo.h"
#include "main/CameraChoice.h"
#ifdef MORVANTA_WITH_DESKTOP
#include "main/desktop/DesktopRunner.h"
#include "main/desktop/OffscreenRendering.h"
#endif
#include "main/harness/HeadlessHarness.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/RunnerOptions.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"
#include "main/runner/ScriptData.h"
#include "main/runner/ScriptedCards.h"

namespace fs = std::filesystem;

namespace {

// The rawFilesDir the harness will use, for the real tracker's in-package tracker data.
std::string RawFolder(const AppPaths& paths) {
    return (paths.rawFilesDir.empty() ? AppPaths::FromEnvironment().rawFilesDir : paths.rawFilesDir)
        .string();
}

// Reads the whole scenario, checks it against every scene of the app, takes the options of its
// header (the command line's win), then runs it. Folders not given are fresh temporary ones,
// removed afterwards, so a scenario starts as a first launch unless it says otherwise.
int RunScript(RunnerOptions options, const std::vector<std::string>& args) {
    NameCatalogue names = NameCatalogue::FromApp();
    ScenarioParser parser(&names);
    ScenarioScript script = parser.ParseFile(options.script);
    ScenarioRunSettings settings;
    // The runner itself reports a script that did not parse. Its settings are still the defaults
    // and its normal output is thrown away, so only the messages on stderr and the exit code
    // remain.
    if (!script.Ok()) {
        std::ostringstream unused;
        return ScenarioRunner(settings, unused, std::cerr).Run(script);
    }

    fs::path dataCopy;
    // The exits below that may follow a successful copy call this. It does nothing while dataCopy
    // is empty, and the error_code keeps a failed removal from throwing over the run's result.
    auto removeCopy = [&] {
        std::error_code ec;
        if (!dataCopy.empty()) {
            fs::remove_all(dataCopy, ec);
        }
    };
    if (!script.options.empty()) {
        std::string error;
        try {
            if (HeaderUsesData(script.options)) {
                dataCopy = CopyScriptData(options.script);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", script.fileName.c_str(), e.what());
            return ScenarioRunner::EXIT_UNREADABLE;
        }
        auto header = ScriptHeaderArgs(script.options, dataCopy / "data", error);
        std::optional<RunnerOptions> combined;
        if (header) {
            // The command line goes behind the header so that it wins: a header with --camera
            // virtual and a command line with --camera scripted give the scripted camera.
            header->insert(header->end(), args.begin(), args.end());
            combined = ParseRunnerOptions(*header, error);
            // The text starts with a space because the format below puts none after the file
            // name's colon.
            error = " the header's options with the command line: " + error;
        }
        if (!combined) {
            std::fprintf(stderr, "%s:%s\n", script.fileName.c_str(), error.c_str());
            removeCopy();
            return ScenarioRunner::EXIT_UNREADABLE;
        }
        options = *combined;
    }

    CameraChoice camera;
    std::string cameraError;
    // The camera is chosen only now because the header may have named it. Passing true makes an
    // empty choice mean the scripted camera.
    if (!ChooseCamera(options.camera, true, RawFolder(options.paths), camera, cameraError)) {
        std::fprintf(stderr, "morvanta: %s\n", cameraError.c_str());
        removeCopy();
        return ScenarioRunner::EXIT_UNREADABLE;
    }
    // Scenarios use the frame-by-frame factory, so the same frames give the same tracking states
    // on each run.
    settings.harness.makeTracking = camera.make;
    settings.devices.showCard = scriptedcards::Show;
    settings.devices.hideCard = scriptedcards::Hide;

    settings.harness.paths = options.paths;
    settings.harness.screenWidth = options.screenWidth;
    settings.harness.screenHeight = options.screenHeight;
    settings.harness.frameTime = 1.0 / options.fps;
    settings.harness.echoLog = true;
    settings.realtime = options.realtime;
    settings.outDir = options.outDir.empty() ? fs::path(".") : fs::path(options.outDir);
    settings.dumpAtEnd = options.dumpTree;
    settings.echoLevel = options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning;

    int result = ScenarioRunner::EXIT_FAILED;
    try {
#ifdef MORVANTA_WITH_DESKTOP
        // This comes before the runner because it adds drawing and screenshots to the settings the
        // runner is built from. Those settings then point into the rendering object, which must
        // outlive the runner; declared first, it is destroyed last. It is null where offscreen
        // drawing is impossible, and the scenario runs without it.
        auto rendering = OffscreenRendering::ForScenario(settings);
#endif
        ScenarioRunner runner(settings, std::cout, std::cerr);
        result = runner.Run(script);
    } catch (const std::exception& e) {
        // The run's folders cannot be made, say.
        std::fprintf(stderr, "morvanta: cannot run %s: %s\n", script.fileName.c_str(), e.what());
        result = ScenarioRunner::EXIT_UNREADABLE;
    }
    removeCopy();
    return result;
}

// Runs the app offscreen until it quits or the time runs out.
int RunHeadless(const RunnerOptions& options) {
    HeadlessHarness::Options h;
    AppPaths defaults = AppPaths::FromEnvironment();
    h.paths = options.paths;
    try {
        // Works on h.paths and leaves options.paths as the user gave it, which the picture folder
        // check further down relies on.
        PrepareRunFolders(h.paths, "run", &defaults);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvanta: cannot prepare the app's folders: %s\n", e.what());
        return 2;
    }
    CameraChoice camera;
    std::string cameraError;
    if (!ChooseCamera(options.camera, false, RawFolder(h.paths), camera, cameraError)) {
        std::fprintf(stderr, "morvanta: %s\n", cameraError.c_str());
        return 2;
    }
    // Every option checked: the settings folder is this app's until it has quit.
    std::string lockError;
    // Held until the function returns. Declared before the app, it is released only after the app
    // has been destroyed.
    const std::unique_ptr<SettingsFolderLock> lock =
        SettingsFolderLock::Take(h.paths.configDir, lockError);
    if (!lock) {
        std::fprintf(stderr, "morvanta: %s\n", lockError.c_str());
        return 1;
    }
    // Tracking stays on the engine's thread unless a thread was asked for; the window runner has
    // the opposite default.
    h.makeTracking = options.tracking == TrackingMode::Thread ? camera.makeThreaded : camera.make;
    h.screenWidth = options.screenWidth;
    h.screenHeight = options.screenHeight;
    h.frameTime = 1.0 / options.fps;
    h.echoLog = true;
    HeadlessHarness app(h);
    app.GetLog().SetEchoLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    if (options.paths.picturesDir.empty() && !defaults.notice.empty()) {
        app.GetLog().Warning(defaults.notice);
    }
    app.GetLog().Info(camera.description);
    // Printed as well as logged, since the echo level is Warning unless verbose is set.
    std::printf("%s\n", camera.description.c_str());

    std::string scene;
    auto start = std::chrono::steady_clock::now();
    double appSeconds = 0.0;
    while (!app.QuitRequested()) {
        // Zero or negative seconds mean no limit. The tolerance absorbs the rounding of repeated
        // addition: 2 seconds at 30 fps should end after 60 steps, even if the sum comes to a hair
        // under 2.
        if (options.seconds > 0 && appSeconds >= options.seconds - 1e-9) {
            break;
        }
        app.Step();
        appSeconds += h.frameTime;
        if (app.ActiveSceneName() != scene) {
            scene = app.ActiveSceneName();
            std::printf("scene: %s\n", scene.c_str());
            // Flushed so that a reader on a pipe sees the scene change when it happens.
            std::fflush(stdout);
        }
        if (options.realtime) {
            // The target counts from the start of the run, not from the last frame, so small
            // delays do not add up; a late frame returns at once and the loop catches up.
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
    {  // a bad --camera is refused before anything runs
        // Only the verdict matters here: the factories are dropped uncalled, so the empty raw
        // folder has no effect. A missing --camera is left for later, since choosing the app's
        // default may open webcams.
        CameraChoice unused;
        if (!options->camera.empty() &&
            !ChooseCamera(options->camera, !options->script.empty(), "", unused, error)) {
            std::fprintf(stderr, "morvanta: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options->script.empty()) {
        // The raw arguments go along so that RunScript can parse them again behind the header's.
        return RunScript(*options, args);
    }
    if (!options->headless) {
#ifndef MORVANTA_WITH_DESKTOP
        std::fprintf(stderr,
                     "morvanta: this build has no window (WebAssembly for node; the app's window "
                     "in a browser is the web site): use --headless\n");
        return 2;
#endif
        CameraChoice camera;
        // Passing false selects the app's default for an empty --camera: a webcam that opens, else
        // the virtual camera.
        if (!ChooseCamera(options->camera, false, RawFolder(options->paths), camera, error)) {
            std::fprintf(stderr, "morvanta: %s\n", error.c_str());
            return 2;
        }
#ifdef MORVANTA_WITH_DESKTOP
        return RunDesktop(*options, camera);
#endif
    }
    return RunHeadless(*options);
}
