/*
 * Steps the splash scene frame by frame and checks its version label, its spinner and its timed
 * move to the privacy policy. Time advances by 1/60 s a frame, so the expected moments and angles
 * can be worked out exactly. The scene is built in the first step, which is why tests step once
 * before looking objects up and why that frame is subtracted from the timings.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/SceneData.h"
#include "app/SplashSceneController.h"
#include "engine/BuildInfo.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "main/harness/HeadlessHarness.h"

namespace {

constexpr int PRIVACY_POLICY = 5;

TEST(Splash, ShowsTheBuildVersionAndRequestsThePrivacyPolicyAfterFiveSeconds) {
    HeadlessHarness app;
    app.Step();
    EXPECT_EQ(app.ActiveSceneName(), "Splash");
    EXPECT_EQ(SceneData::currentScene, Scene::Splash);
    auto* label = app.FindComponent<engine::TextLabel>("SplashVersionLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), std::string("version ") + engine::build::VERSION);

    app.StepSeconds(5.0 - 1.0 / 60.0);       // frame 300: 4.98 s after the creation in frame 1
    EXPECT_EQ(app.LastRequestedScene(), 0);  // only the boot so far
    // Frame 301 is 300 frames after the creation, and 300 / 60 = 5.0 s, so the request must come
    // in this step.
    app.Step();
    ASSERT_EQ(app.LastRequestedScene(), PRIVACY_POLICY);
    auto request = app.GetEngine().GetScenes().Requests().back();
    EXPECT_NEAR(request.seconds - 1.0 / 60.0, 5.0, 1e-6);  // created in frame 1
    // The request and the swap are one frame apart.
    app.Step();
    EXPECT_EQ(app.ActiveSceneName(), "FamiliesPrivacyPolicy");
    EXPECT_EQ(SceneData::currentScene, Scene::Default);
}

TEST(Splash, GoesToThePrivacyPolicyWhateverThePreferencesHold) {
    HeadlessHarness::Options options;
    HeadlessHarness first;
    options.paths = first.GetOptions().paths;
    first.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
    // Puts the key in the file before the relaunch, so the restarted app begins with the flag set.
    first.GetEngine().GetPreferences().Save();
    first.Restart();
    first.StepSeconds(5.1);
    EXPECT_EQ(first.ActiveSceneName(), "FamiliesPrivacyPolicy");
}

TEST(Splash, SpinnerTurnsMinusNinetyDegreesPerSecondOfScaledTime) {
    HeadlessHarness app;
    app.Step();
    engine::SceneObject* spinner = app.Find("SplashSpinner");
    ASSERT_NE(spinner, nullptr);
    auto* rect = spinner->GetComponent<engine::RectTransform>();
    // The later angles are measured from here, which leaves out the turn made in the first frame.
    float start = rect->RotationDegrees();
    app.StepSeconds(0.5);
    EXPECT_NEAR(rect->RotationDegrees() - start, -45.0f, 0.01f);
    // At half scale, the next second counts as 0.5 s and adds 0.5 * -90 = -45 degrees, the same as
    // the half second before it.
    app.GetEngine().GetTime().SetTimeScale(0.5f);
    app.StepSeconds(1.0);
    // -45 - 45 = -90. The transform's own angle includes the first frame, -91.5 in all, and reads
    // as 268.5 because it is given as a positive turn.
    EXPECT_NEAR(rect->RotationDegrees() - start, -90.0f, 0.01f);
    // The first frame turned it by 1.5 degrees before `start` was read.
    EXPECT_NEAR(spinner->GetTransform().LocalEulerAngles().z, 360.0f - 91.5f, 0.01f);
}

TEST(Splash, WithoutASpinnerItStillMovesOnAndReportsNothing) {
    HeadlessHarness app;
    app.Step();
    // Cleared after the scene has started, so the remaining frames up to the move run without a
    // spinner.
    app.FindComponent<SplashSceneController>("SplashSceneController")->_mUISpinner.Reset();
    app.StepSeconds(5.1);
    EXPECT_EQ(app.ActiveSceneName(), "FamiliesPrivacyPolicy");
    // Goes through the whole log from the launch on; a single warning or error fails the test.
    for (const auto& entry : app.GetLog().Entries()) {
        EXPECT_EQ(entry.level, engine::LogLevel::Info) << entry.text;
    }
}

TEST(Splash, AnEmptyVersionLeavesTheBarePrefix) {
    HeadlessHarness::Options options;
    // Has to be set before the harness is built from these options.
    options.version = "";
    HeadlessHarness app(options);
    app.Step();
    EXPECT_EQ(app.FindComponent<engine::TextLabel>("SplashVersionLabel")->Text(), "version ");
}

}  // namespace
