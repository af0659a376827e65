#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "ui/ShapePlacement.h"

namespace {

// A box built for a lying screen moves to its upright place when the screen stands up (a browser
// that cannot turn its page) and back when it lies down again, a frame later each time.
TEST(ShapePlacement, FollowsTheScreensShapeBothWays) {
    engine::EngineConfig config;
    config.screenWidth = 1080;
    config.screenHeight = 1920;
    config.echoLog = false;
    engine::Engine engine(config);
    engine.GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    engine::SceneObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>().SetStretched({0, 0}, {1, 1});
    canvas.AddComponent<engine::CanvasScaler>();
    engine::SceneObject& box = canvas.CreateChild("Box");
    auto& rect = box.AddComponent<engine::RectTransform>();
    rect.SetAnchoredBox({0.5f, 1.0f}, {0.0f, -40.0f}, {300.0f, 56.0f});
    auto& placement = box.AddComponent<ShapePlacement>();
    placement._when = ShapePlacement::Shape::Upright;
    placement.SetBox({0.5f, 1.0f}, {0.0f, -104.0f}, {300.0f, 56.0f});
    engine.Step(1.0 / 60.0);
    EXPECT_FALSE(placement.InOtherPlace()) << "lying: its own place";
    EXPECT_EQ(rect.OffsetMin(), engine::Vector2(-150.0f, -68.0f));

    engine.GetScreen().RequestOrientation(engine::ScreenOrientation::Portrait);
    engine.Step(1.0 / 60.0);
    EXPECT_TRUE(placement.InOtherPlace());
    EXPECT_EQ(rect.OffsetMin(), engine::Vector2(-150.0f, -132.0f));
    EXPECT_EQ(rect.OffsetMax(), engine::Vector2(150.0f, -76.0f));

    engine.GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeRight);
    engine.Step(1.0 / 60.0);
    EXPECT_FALSE(placement.InOtherPlace());
    EXPECT_EQ(rect.OffsetMin(), engine::Vector2(-150.0f, -68.0f)) << "back in its own place";
    EXPECT_EQ(rect.AnchorMin(), engine::Vector2(0.5f, 1.0f));
}

}  // namespace
