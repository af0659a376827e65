// The scenario runner's `screenshot` command with the offscreen renderer: the drawn screen goes
// to a PNG file under the run's output folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "animation/TestKit.h"
#include "backend/image/PngFile.h"
#include "gles/GlTestContext.h"
#include "main/desktop/OffscreenRendering.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"
#include "scenes/Theme.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotCommand, WritesTheDrawnScreenAsPng) {
    REQUIRE_GL_CONTEXT();
    testkit::TempDir folder;  // its own folder: two builds may test at once
    const fs::path& out = folder.Path();
    NameCatalogue names = NameCatalogue::FromApp();
    ScenarioScript script =
        ScenarioParser(&names).Parse("wait 1\nscreenshot shots/splash.png\n", "t.scenario");
    ASSERT_TRUE(script.Ok());
    ScenarioRunSettings settings;
    settings.outDir = out;
    settings.harness.screenWidth = 540;
    settings.harness.screenHeight = 960;
    std::ostringstream dumps, messages;
    int code = 0;
    {
        auto rendering = OffscreenRendering::ForScenario(settings);
        ASSERT_TRUE(rendering);
        ScenarioRunner runner(settings, dumps, messages);
        code = runner.Run(script);
    }
    EXPECT_EQ(code, ScenarioRunner::EXIT_PASSED) << messages.str();
    pngfile::Image shot;
    std::string error;
    ASSERT_TRUE(pngfile::Read(out / "shots" / "splash.png", shot, error)) << error;
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    // The splash is drawn, not a blank frame: its corner shows the jungle-green background.
    const uint8_t* corner = shot.rgba.data();
    EXPECT_NEAR(corner[0], theme::JUNGLE_GREEN.r * 255, 3);
    EXPECT_NEAR(corner[1], theme::JUNGLE_GREEN.g * 255, 3);
    EXPECT_NEAR(corner[2], theme::JUNGLE_GREEN.b * 255, 3);
}

}  // namespace
