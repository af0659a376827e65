/*
 * Drives the tutorial scene headlessly with taps and stepped time, then checks which page shows,
 * which dot is lit and when the AR scene is requested. The fixture boots the harness, opens the
 * tutorial and looks up its controller, so a test body starts with the scene already showing. Much
 * of the checking concerns the automatic step about half a second after opening, which moves on
 * from whatever page is current by then. A second fixture stretches the scene load to 120 frames,
 * so the tutorial can still be examined while its successor is pending.
 */
#include <gtest/gtest.h>

#include <array>

#include "app/AppTestSupport.h"
#include "app/SceneData.h"
#include "app/TutorialSceneController.h"
#include "engine/ui/ImageWidget.h"

namespace {

// The position is the page number the tests compare against. The welcome page is 0 and has no dot,
// so page n goes with DOTS[n - 1].
constexpr std::array<const char*, 4> PAGES{"TutorialPageWelcome", "TutorialPageCards",
                                           "TutorialPagePlay", "TutorialPagePhoto"};
constexpr std::array<const char*, 3> DOTS{"TutorialDot1Button", "TutorialDot2Button",
                                          "TutorialDot3Button"};
constexpr const char* NEXT = "TutorialNextButton";
constexpr const char* SKIP = "TutorialSkipButton";

class Tutorial : public testing::Test {
protected:
    // Options is static because it runs here before the fixture's members exist; the harness
    // receives the load delay at construction.
    explicit Tutorial(int loadDelayFrames = 1) : h(Options(loadDelayFrames)) {
        h.Step();
        apptest::Open(h, Scene::Tutorial);
        controller = h.FindComponent<TutorialSceneController>("TutorialSceneController");
    }

    static HeadlessHarness::Options Options(int loadDelayFrames) {
        HeadlessHarness::Options o;
        o.loadDelayFrames = loadDelayFrames;
        return o;
    }

    // The one page on the screen, by number; -1 if none or several are.
    int ShownPage() {
        int shown = -1;
        for (size_t i = 0; i < PAGES.size(); ++i) {
            if (apptest::OnScreen(h, PAGES[i])) {
                // A second visible page ends the search with -1, so a test that expects page 2
                // also proves that the others are hidden.
                if (shown >= 0) {
                    return -1;
                }
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }

    // Which dot carries the active colour (1 to 3); 0 if none, -1 if several.
    int ActiveDot() {
        int active = 0;
        for (size_t i = 0; i < DOTS.size(); ++i) {
            auto* image = h.FindComponent<engine::ImageWidget>(DOTS[i]);
            if (image->GetColor() == controller->presetActive) {
                // The first lit dot stores its number and a further one turns the result into -1.
                // With dots 1 and 2 lit, active goes 0, 1, -1.
                active = active ? -1 : static_cast<int>(i) + 1;
            } else {
                // An unlit dot must have exactly the inactive colour; a third colour fails the
                // test although the returned number ignores it.
                EXPECT_EQ(image->GetColor(), controller->presetNotActive) << DOTS[i];
            }
        }
        return active;
    }

    size_t ARLoads() {
        size_t n = 0;
        for (const auto& r : h.GetEngine().GetScenes().Requests()) {
            // Counting requests, not looking at the active scene, catches both a load that is
            // still pending and one requested twice.
            n += r.index == static_cast<int>(Scene::ModeAR) ? 1 : 0;
        }
        return n;
    }

    // A failed assertion returns from this helper alone; the calling test carries on with its next
    // line.
    void Tap(const char* name) { ASSERT_TRUE(h.TapObject(name)) << name; }

    HeadlessHarness h;
    TutorialSceneController* controller = nullptr;
};

class TutorialSlowLoad : public Tutorial {
protected:
    TutorialSlowLoad() : Tutorial(120) {}
};

TEST_F(Tutorial, OpensOnTheWelcomePageThenStepsToPageOneByItself) {
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(SceneData::currentScene, Scene::Default);
    EXPECT_EQ(h.GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_EQ(ShownPage(), 0);
    EXPECT_EQ(ActiveDot(), 0);
    // The two waits bracket the automatic step: still the welcome page after 0.3 s, page one after
    // 0.55 s.
    h.StepSeconds(0.3);
    EXPECT_EQ(ShownPage(), 0);
    h.StepSeconds(0.25);
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(ActiveDot(), 1);
    EXPECT_EQ(controller->indexer, 1);
    // The bar is stretched along the bottom edge.
    engine::Rect bar = apptest::RectOf(h, "TutorialButtonBar");
    EXPECT_FLOAT_EQ(bar.x, 0.0f);
    EXPECT_FLOAT_EQ(bar.y + bar.height, static_cast<float>(h.GetEngine().GetScreen().Height()));
    EXPECT_EQ(ARLoads(), 0u);
}

TEST_F(Tutorial, NextDuringTheOpeningDelayThenTheAutomaticStepGoesOneFurther) {
    Tap(NEXT);
    EXPECT_EQ(ShownPage(), 1);
    // The tap does not cancel the pending step, so the page goes 0, 1 by hand, then 2 by itself.
    h.StepSeconds(0.5);
    EXPECT_EQ(ShownPage(), 2);
    EXPECT_EQ(ActiveDot(), 2);
}

TEST_F(Tutorial, ThirdDotDuringTheOpeningDelayThenTheAutomaticStepLeaves) {
    Tap(DOTS[2]);
    EXPECT_EQ(ShownPage(), 3);
    EXPECT_EQ(ActiveDot(), 3);
    EXPECT_EQ(ARLoads(), 0u);
    // Page 3 is the last one, so the automatic step runs past the end, which means leaving for the
    // AR scene.
    h.StepSeconds(0.5);
    EXPECT_EQ(ARLoads(), 1u);
}

TEST_F(Tutorial, SecondDotThenNextShowsPageThreeAndNextAgainLeaves) {
    h.StepSeconds(0.6);
    ASSERT_EQ(ShownPage(), 1);
    Tap(DOTS[1]);
    EXPECT_EQ(ShownPage(), 2);
    Tap(NEXT);
    EXPECT_EQ(ShownPage(), 3);
    EXPECT_EQ(ActiveDot(), 3);
    EXPECT_EQ(ARLoads(), 0u);
    Tap(NEXT);
    EXPECT_EQ(ARLoads(), 0u);  // requested in the frame after the click
    h.Step();
    EXPECT_EQ(ARLoads(), 1u);
    h.Step();
    EXPECT_EQ(h.ActiveSceneName(), "ModeAR");
}

TEST_F(Tutorial, DotsJumpBackAndForth) {
    h.StepSeconds(0.6);
    Tap(DOTS[2]);
    EXPECT_EQ(ShownPage(), 3);
    Tap(DOTS[0]);
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(ActiveDot(), 1);
    // Next never returns to the opening page.
    Tap(NEXT);
    Tap(NEXT);
    // From page 1, two presses give 2 and then 3.
    EXPECT_EQ(ShownPage(), 3);
}

TEST_F(TutorialSlowLoad, LeavingIgnoresLaterTapsAndRequestsTheLoadOnTheFollowingFrame) {
    h.StepSeconds(0.6);
    ASSERT_EQ(ShownPage(), 1);
    // The click runs in the frame of the release.
    h.TouchDown(0, apptest::RectOf(h, SKIP).Center());
    // The touch is driven by hand so that it is known which step runs the click; the frame number
    // read below depends on that.
    h.Step();
    h.TouchUp(0, apptest::RectOf(h, SKIP).Center());
    h.Step();
    uint64_t clickFrame = h.GetEngine().GetTime().FrameCount();
    EXPECT_EQ(ARLoads(), 0u);
    h.Step();
    ASSERT_EQ(ARLoads(), 1u);
    EXPECT_EQ(h.GetEngine().GetScenes().Requests().back().frame, clickFrame + 1);

    // The scene is still showing while the load waits: taps do nothing now.
    Tap(NEXT);
    Tap(DOTS[2]);
    Tap(SKIP);
    // With the load still waiting, neither the page nor the index moves, and the second Skip adds
    // no second request.
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(controller->indexer, 1);
    EXPECT_EQ(ARLoads(), 1u);
    EXPECT_EQ(h.ActiveSceneName(), "Tutorial");
}

TEST_F(TutorialSlowLoad, SkipDuringTheOpeningDelayStillLetsTheAutomaticStepShowPageOne) {
    Tap(SKIP);
    h.Step();
    EXPECT_EQ(ARLoads(), 1u);
    EXPECT_EQ(ShownPage(), 0);
    // The automatic step outlives the Skip: it still turns page 0 into page 1, but without
    // requesting the AR scene again.
    h.StepSeconds(0.5);
    EXPECT_EQ(h.ActiveSceneName(), "Tutorial");
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(ARLoads(), 1u);
}

TEST_F(Tutorial, TheBackKeyDoesNothingHere) {
    h.PressBack();
    h.Step();
    EXPECT_FALSE(h.QuitRequested());
    EXPECT_EQ(h.ActiveSceneName(), "Tutorial");
}

}  // namespace
