/*
 * Drives the back key and the scene stack through a headless app and reads the results from the
 * active scene, the request list and the log. The router acts when the key is released and goes by
 * SceneData::currentScene, while BackKeyHandler logs when the key goes down. Most checks come
 * after a step, because key events and loads take effect as frames run.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/BackKeyHandler.h"
#include "app/NavigationHandler.h"
#include "app/SceneData.h"
#include "app/SceneStackManager.h"
#include "main/harness/HeadlessHarness.h"

namespace {

struct BackCase {
    const char* scene;
    bool quits;
    const char* sceneAfter;  // active scene two frames after the release
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.scene;
}

// Quitting is asked for from the splash and the menu only. The other two scenes neither quit nor
// move, so every row ends in the scene it began in.
const BackCase BACK_CASES[] = {
    {"Splash", true, "Splash"},
    {"Menu", true, "Menu"},
    {"FamiliesPrivacyPolicy", false, "FamiliesPrivacyPolicy"},
    {"Tutorial", false, "Tutorial"},
};

class BackKey : public testing::TestWithParam<BackCase> {};

TEST_P(BackKey, ReleaseActsOnTheRecordedScene) {
    const BackCase& c = GetParam();
    HeadlessHarness app;
    app.Step();  // splash built: the router exists and survives loads
    int index = app.GetEngine().GetScenes().IndexOf(c.scene);
    // Index 0 is the splash, which the first step has already opened, so that row needs no load.
    if (index != 0) {
        app.GetEngine().GetScenes().LoadAsync(index);
        app.Step();
    }
    ASSERT_EQ(app.ActiveSceneName(), c.scene);
    app.BackDown();
    app.Step(3);  // held: the router waits for the release
    EXPECT_FALSE(app.QuitRequested());
    app.BackUp();
    app.Step(2);
    EXPECT_EQ(app.QuitRequested(), c.quits);
    EXPECT_EQ(app.ActiveSceneName(), c.sceneAfter);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackKey, testing::ValuesIn(BACK_CASES),
                         [](const auto& info) { return std::string(info.param.scene); });

// One harness serves both rounds: the second mode is loaded from the menu that the first round
// ended in.
TEST(BackKeyRouter, ViewingModesReturnToTheMenuOncePerRelease) {
    HeadlessHarness app;
    app.Step();
    // The viewing-mode scenes record themselves through their controllers; stand in for one.
    for (Scene mode : {Scene::ModeAR, Scene::Mode3D}) {
        app.GetEngine().GetScenes().LoadAsync(static_cast<int>(mode));
        app.Step();
        // Set after the step, so that nothing run by the load can overwrite it.
        SceneData::currentScene = mode;
        size_t before = app.GetEngine().GetScenes().Requests().size();
        // The long delay keeps the viewing mode recorded while both presses are handled. Had the
        // menu come in after the first, the second release would ask to quit, as the Menu row of
        // BACK_CASES shows.
        app.GetEngine().GetScenes().SetLoadDelayFrames(10);
        app.PressBack();
        app.PressBack();  // a second release before the menu replaced the scene asks again
        const auto& requests = app.GetEngine().GetScenes().Requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before].index, static_cast<int>(Scene::Menu));
        EXPECT_EQ(requests[before + 1].index, static_cast<int>(Scene::Menu));
        app.GetEngine().GetScenes().SetLoadDelayFrames(1);
        app.Step(10);
        EXPECT_EQ(app.ActiveSceneName(), "Menu");
        EXPECT_EQ(SceneData::currentScene, Scene::Menu);
        EXPECT_FALSE(app.QuitRequested());
    }
}

TEST(BackKeyHandlerTest, EveryPressLogsLastSceneOnce) {
    HeadlessHarness app;
    app.Step();
    app.GetEngine().GetScenes().LoadAsync(1);  // the menu carries a BackKeyHandler
    app.Step();
    ASSERT_NE(app.FindComponent<BackKeyHandler>("BackKeyHandler"), nullptr);
    // Counting starts here, so messages from the start and the load do not matter.
    size_t from = app.GetLog().Size();
    app.BackDown();
    // Holding the key over four frames must not repeat the message; the second one needs a release
    // and a new press.
    app.Step(4);
    EXPECT_EQ(app.GetLog().Count("Last scene", from), 1u);
    app.BackUp();
    app.Step();
    app.BackDown();
    app.Step();
    EXPECT_EQ(app.GetLog().Count("Last scene", from), 2u);
}

TEST(SceneStack, LoadPreviousReturnsByNameThenLogsLastScene) {
    HeadlessHarness app;
    app.Step();
    SceneStackManager& stack = SceneStackManager::Instance();
    // The first name is where LoadPrevious will return to, the second is the scene to open. The
    // splash is active at this point, yet the way back leads to the menu.
    stack.LoadScene(app.GetEngine(), "Menu", "Tutorial");
    app.Step();
    EXPECT_EQ(app.ActiveSceneName(), "Tutorial");
    stack.LoadPrevious(app.GetEngine());
    app.Step();
    EXPECT_EQ(app.ActiveSceneName(), "Menu");
    EXPECT_EQ(stack.Depth(), 0u);
    size_t from = app.GetLog().Size();
    // With the stack empty, the call itself logs the message; no step is needed before the count.
    stack.LoadPrevious(app.GetEngine());
    EXPECT_EQ(app.GetLog().Count("Last scene", from), 1u);
}

}  // namespace
