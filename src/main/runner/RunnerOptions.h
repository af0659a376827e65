#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/harness/AppPaths.h"
#include "main/runner/ScenarioCommand.h"

// How the real tracker runs (--tracking): on a thread of its own, the engine taking the newest
// result each frame, or frame by frame on the engine's thread. Default: the window's thread, the
// headless runs' frames.
enum class TrackingMode { Default, Thread, Frames };

// The runners' command line. It configures only the platform layer (folders, screen, time,
// camera); the app itself reads no configuration.
struct RunnerOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool realtime = false;  // headless: frames follow the wall clock
    double fps = 60.0;
    double seconds = 0.0;  // headless: stop after this much app time (0 = until quit)
    std::string script;    // headless: a scenario file to run
    std::string camera;    // camera source
    TrackingMode tracking = TrackingMode::Default;
    std::string outDir;  // where pictures a run writes go
    bool dumpTree = false;
    int screenWidth = 1080;
    int screenHeight = 1920;
    AppPaths paths;  // empty entries: defaults
    bool verbose = false;
};

// The ranges of the number options.
constexpr double MIN_FPS = 1.0;
constexpr double MAX_FPS = 1000.0;
constexpr double MAX_SECONDS = 86400.0;  // --seconds: above 0, at most a day of app time

// Parses argv; on a bad argument returns nothing and sets `error` to a sentence naming it.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);
std::string RunnerUsage();

// A script's header may give these runner options ("# options: --screen 720x1280"); a folder
// option's value lies under @DATA@.
const std::vector<std::string>& ScriptHeaderOptions();
// The word in a script's header that stands for a fresh copy of the folder `data` beside the
// script, made for the run.
constexpr const char* SCRIPT_DATA_WORD = "@DATA@";
// Whether a script's header names @DATA@ (the run then needs its copy of the data folder).
bool HeaderUsesData(const std::vector<ScriptOption>& header);
// The header's options as arguments, with @DATA@ replaced by `dataCopy`, to be put before the
// command line's (which win where both give one). On an option a header may not give, or a
// folder outside @DATA@, returns nothing and sets `error` to "LINE: sentence".
std::optional<std::vector<std::string>> ScriptHeaderArgs(const std::vector<ScriptOption>& header,
                                                         const std::filesystem::path& dataCopy,
                                                         std::string& error);
