#include "main/runner/ShippedTour.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <system_error>

#include "engine/ShippedFiles.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScriptedCards.h"

namespace fs = std::filesystem;

int RunShippedTour(const TourSettings& tour, std::vector<fs::path>& pictures) {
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
        temporary = PrepareRunFolders(settings.harness.paths, "tour");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvanta: cannot prepare the tour's folders: %s\n", e.what());
        return ScenarioRunner::EXIT_UNREADABLE;
    }
    settings.harness.screenWidth = tour.screenWidth;
    settings.harness.screenHeight = tour.screenHeight;
    settings.harness.makeTracking = tour.makeTracking;
    settings.devices.showCard = scriptedcards::Show;
    settings.devices.hideCard = scriptedcards::Hide;
    settings.outDir = tour.outDir;
    settings.echoLevel = tour.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning;
    settings.harness.echoLog = tour.verbose;
    std::error_code ec;
    fs::create_directories(settings.outDir, ec);
    int result = ScenarioRunner::EXIT_FAILED;
    {
        std::shared_ptr<void> drawing = tour.attachDrawing ? tour.attachDrawing(settings) : nullptr;
        if (!drawing) {
            fs::remove_all(temporary, ec);
            return ScenarioRunner::EXIT_FAILED;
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
            pictures.push_back(fs::absolute(settings.outDir / c.name, ec));
        }
    }
    return result;
}
