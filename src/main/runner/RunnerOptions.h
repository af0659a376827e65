#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/harness/AppPaths.h"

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
    std::string outDir;    // where pictures a run writes go
    bool dumpTree = false;
    int screenWidth = 1080;
    int screenHeight = 1920;
    AppPaths paths;  // empty entries: defaults
    bool verbose = false;
};

// Parses argv; on a bad argument returns nothing and sets `error` to a sentence naming it.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);
std::string RunnerUsage();
