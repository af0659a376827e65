#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/MenuScript.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationSystem.h"
#include "ui/UiTestScene.h"

namespace {

// A panel like the menu's: it waits above the screen with its tab hanging into view, and the
// test controller slides it down to cover the upper 60 % of the screen and back.
struct Panel {
    UiTestScene ui{1000, 2000};
    engine::AnimationController* anim = nullptr;
    engine::Button* tab = nullptr;
    std::string states;

    Panel() {
        ui.engine->AddSystem(std::make_unique<engine::AnimationSystem>());
        engine::SceneObject& panel = ui.canvas->CreateChild("Panel");
        panel.AddComponent<engine::RectTransform>().SetStretched({0, 1}, {1, 1.6f});
        engine::SceneObject& tabObject = panel.CreateChild("Tab");
        tabObject.AddComponent<engine::RectTransform>().SetAnchoredBox({0.5f, 0.0f}, {0, -50},
                                                                       {300, 100});
        tabObject.AddComponent<engine::ImageWidget>();
        tab = &tabObject.AddComponent<engine::Button>();
        anim = &panel.AddComponent<engine::AnimationController>();
        EXPECT_TRUE(anim->LoadController(std::string(MORVANTA_TEST_DATA_DIR) +
                                         "/ui/panel.controller.json"));
        auto& script = panel.AddComponent<MenuScript>();
        script._mainBTN = tab;
        script._anim = anim;
        ui.Step();
    }

    // A finger on the tab where it is now; then the slide plays out.
    void TapTab() {
        ui.Tap(tab->Object().GetComponent<engine::RectTransform>()->ScreenRect().Center());
        states += anim->CurrentStateName() + ";";
        ui.Step(30);
    }
    float TabTop() { return tab->Object().GetComponent<engine::RectTransform>()->ScreenRect().y; }
};

TEST(MenuScriptPanel, TheTabAlternatesGoDownAndGoUpFollowingThePanel) {
    Panel p;
    EXPECT_EQ(p.anim->CurrentStateName(), "Up");
    EXPECT_FLOAT_EQ(p.TabTop(), 0.0f);
    p.TapTab();
    EXPECT_FLOAT_EQ(p.TabTop(), 1200.0f);  // below the sheet, which covers the upper 60 %
    p.TapTab();
    EXPECT_FLOAT_EQ(p.TabTop(), 0.0f);
    p.TapTab();
    EXPECT_EQ(p.states, "GoDown;GoUp;GoDown;");
    // Only one code-added listener at any time: the tab never runs both.
    EXPECT_EQ(p.tab->OnClick().CodeAddedCount(), 1u);
}

// The menu scene with the instructions panel's own controller asset.
TEST(MenuInstructionsPanel, ThreeTapsOnTheTabPlayGoDownGoUpGoDown) {
    const std::filesystem::path asset = std::filesystem::path(MORVANTA_ASSETS_DIR) /
                                        "animations/ui/instructions_panel.controller.json";
    if (!std::filesystem::exists(asset)) {
        GTEST_SKIP() << "no instructions panel controller yet at " << asset;
    }
    HeadlessHarness h;
    h.Step();
    apptest::Open(h, Scene::Menu);
    auto* anim = h.FindComponent<engine::AnimationController>("MenuInstructionsPanel");
    ASSERT_NE(anim, nullptr);
    std::string states;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h.TapObject("MenuInstructionsButton"));
        states += anim->CurrentStateName() + ";";
        h.StepSeconds(1.5);
    }
    EXPECT_EQ(states, "GoDown;GoUp;GoDown;");
    // Down, the sheet lies over the AR button and takes its taps.
    size_t requests = h.GetEngine().GetScenes().Requests().size();
    ASSERT_TRUE(h.TapObject("MenuARButton"));
    EXPECT_EQ(h.GetEngine().GetScenes().Requests().size(), requests);
}

}  // namespace
