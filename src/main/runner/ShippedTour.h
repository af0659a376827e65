#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/runner/ScenarioRunner.h"

// The short tour of the app that a machine without a display shows, and that the web site's
// tests run in the browser: the shipped tour scenario, run on a first launch in fresh temporary
// folders (it never touches the user's own files), its screenshots written to `outDir`.
struct TourSettings {
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Makes the tracking system of the tour's launch (the virtual camera's, for the AR screens).
    std::function<std::unique_ptr<tracking::TrackingSystem>()> makeTracking;
    std::filesystem::path outDir;
    bool verbose = false;
    // Attaches a renderer to the run and wires its `screenshot` command; returns what must live
    // as long as the run, or null (with the reason printed) when nothing can draw.
    std::function<std::shared_ptr<void>(ScenarioRunSettings&)> attachDrawing;
};

// Runs the tour; returns the scenario's exit code. `pictures` gets the paths of the screenshots
// it wrote, in order.
int RunShippedTour(const TourSettings& tour, std::vector<std::filesystem::path>& pictures);
