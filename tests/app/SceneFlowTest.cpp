/*
 * Walks through the app as a user would, by tapping objects found by name: from launch to the
 * tutorial or the AR scene, and from the menu to the viewing modes. The launch tests share
 * ReachPrivacyPolicy, after which the move-on button leads to the AR scene if the "TUTORIAL" key
 * is stored and to the tutorial if not. A tap is judged by the scene index it requested, which can
 * be read before a further step makes that scene active.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/AppTestSupport.h"
#include "app/MenuData.h"
#include "app/SceneData.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace {

constexpr const char* MOVE_ON = "PrivacyPolicyContinueButton";

// Launch: the splash, then after its five seconds the privacy-policy scene.
void ReachPrivacyPolicy(HeadlessHarness& h) {
    h.Step();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(h.ActiveSceneName(), "Splash");
    // The extra 0.1 s is six frames of 1/60 s, enough for the request at five seconds and for the
    // swap in the frame after it.
    h.StepSeconds(5.1);
    ASSERT_EQ(h.ActiveSceneName(), "FamiliesPrivacyPolicy");
    EXPECT_EQ(SceneData::currentScene, Scene::Default);
}

TEST(FirstLaunch, SplashThenPrivacyPolicyThenTheMoveOnButtonOpensTheTutorial) {
    HeadlessHarness h;
    ReachPrivacyPolicy(h);
    // The button itself catches a finger at its centre (its label does not).
    engine::SceneObject* atCentre = h.ObjectAt(apptest::RectOf(h, MOVE_ON).Center());
    ASSERT_NE(atCentre, nullptr);
    EXPECT_EQ(atCentre->Name(), MOVE_ON);
    ASSERT_TRUE(h.TapObject(MOVE_ON));
    EXPECT_EQ(h.LastRequestedScene(), static_cast<int>(Scene::Tutorial));
    h.Step();
    EXPECT_EQ(h.ActiveSceneName(), "Tutorial");
}

TEST(LaterLaunch, WithTheFlagStoredTheMoveOnButtonOpensTheARScene) {
    HeadlessHarness h;
    ReachPrivacyPolicy(h);
    // Stored while the scene is already open, so the button has to look the key up when it is
    // tapped, not when the scene starts.
    h.GetEngine().GetPreferences().SetInt("TUTORIAL", 0);  // only the key's presence counts
    ASSERT_TRUE(h.TapObject(MOVE_ON));
    EXPECT_EQ(h.LastRequestedScene(), static_cast<int>(Scene::ModeAR));
}

TEST(LaterLaunch, LeavingTheTutorialDoesNotStoreTheFlag) {
    HeadlessHarness h;
    ReachPrivacyPolicy(h);
    ASSERT_TRUE(h.TapObject(MOVE_ON));
    h.Step();
    ASSERT_EQ(h.ActiveSceneName(), "Tutorial");
    ASSERT_TRUE(h.TapObject("TutorialSkipButton"));
    // The AR scene's own start would store the flag: quit as soon as it is asked for.
    for (int i = 0; i < 120 && h.LastRequestedScene() != static_cast<int>(Scene::ModeAR); ++i) {
        // Gives the skip up to 120 frames, two seconds, and stops on the frame that makes the
        // request, before the AR scene is active.
        h.Step();
    }
    EXPECT_EQ(h.LastRequestedScene(), static_cast<int>(Scene::ModeAR));
    EXPECT_NE(h.ActiveSceneName(), "ModeAR");
    // If leaving the tutorial had stored the key, it would be found after the relaunch and the
    // button would lead to the AR scene instead.
    h.Restart();
    ReachPrivacyPolicy(h);
    ASSERT_TRUE(h.TapObject(MOVE_ON));
    EXPECT_EQ(h.LastRequestedScene(), static_cast<int>(Scene::Tutorial));
}

TEST(PrivacyPolicy, ATapBesideTheButtonDoesNothing) {
    HeadlessHarness h;
    ReachPrivacyPolicy(h);
    size_t requests = h.GetEngine().GetScenes().Requests().size();
    engine::Rect r = apptest::RectOf(h, MOVE_ON);
    // Ten pixels left of the button at half its height, then ten pixels above it at half its
    // width, since y grows downwards.
    h.Tap({r.x - 10.0f, r.Center().y});
    h.Tap({r.Center().x, r.y - 10.0f});
    EXPECT_EQ(h.GetEngine().GetScenes().Requests().size(), requests);
}

// [SECTION] the main menu

struct MenuCase {
    // Also the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* button;
    Menu choice;
    Scene scene;
    friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

// Both models open the same scene, so MenuData::currentItem alone tells them apart.
const MenuCase kMenuCases[] = {
    {"AR", "MenuARButton", Menu::AR, Scene::ModeAR},
    {"ModelOne", "MenuTRexButton", Menu::ModelOne, Scene::Mode3D},
    {"ModelTwo", "MenuSpinosaurusButton", Menu::ModelTwo, Scene::Mode3D},
};

class MenuButtons : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuButtons, RecordTheChoiceBeforeTheLoad) {
    const MenuCase& c = GetParam();
    HeadlessHarness h;
    h.Step();
    // Starting from a value other than Default, and below from landscape, makes the menu's own
    // resets visible.
    MenuData::currentItem = Menu::ModelTwo;  // as a viewing mode would have left it
    h.GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    apptest::Open(h, Scene::Menu);
    EXPECT_EQ(SceneData::currentScene, Scene::Menu);
    EXPECT_EQ(MenuData::currentItem, Menu::Default);  // reset when the menu starts
    EXPECT_EQ(h.GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::Portrait);

    ASSERT_TRUE(h.TapObject(c.button));
    EXPECT_EQ(h.LastRequestedScene(), static_cast<int>(c.scene));
    // Checked before the step: the choice must be in place by the time the next scene starts, and
    // the check after the step shows that the swap leaves it alone.
    EXPECT_EQ(MenuData::currentItem, c.choice);
    h.Step();
    EXPECT_EQ(h.GetEngine().GetScenes().ActiveScene()->BuildIndex(), static_cast<int>(c.scene));
    EXPECT_EQ(MenuData::currentItem, c.choice);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuButtons, testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
