/*
 * Runs the image tracker's scene against a scripted tracking system and checks what the scene did
 * from what was recorded. Each test builds its own rig, which has already run the start-up and the
 * first frame by the time its constructor returns. Show and HideAll set which cards the tracker
 * reports, and Step then runs the frames in which the controller reacts. Calls into the tracking
 * system and into the mode controller are kept as two separate texts, so a test compares the exact
 * order within each. Tests that care about one step empty the text just before it, or the start-up
 * calls would be part of the comparison.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ar/ArTestKit.h"

namespace {

using artest::CardAt;
using artest::Target;
using artest::TrackerRig;
using tracking::TrackerDataStorage;

// [SECTION] start and the per-frame contract

TEST(ImageTracker, StartsLoadsAndRunsTheFirstFrameInOrder) {
    // No Step is needed here: building the rig has already produced the whole sequence up to the
    // first update.
    TrackerRig rig;
    // Map order (by target name), one load, the camera, then the first frame's tracker start with
    // its two options, and one update of the refreshed state.
    EXPECT_EQ(rig.Tracking().Calls(),
              "data.add(/opt/morvanta/raw/spinosaurus.mtd,path);"
              "data.add(/opt/morvanta/raw/trex.mtd,path);data.load;camera.start=0;"
              "refresh;tracker.start;option(multi-target);option(jitter-reduction);update;");
    EXPECT_EQ(rig.GetEngine().GetTime().VSyncCount(), 0);
}

TEST(ImageTracker, RebuildsTheBindingsFromNothingEveryFrame) {
    // Both targets are removed in every frame, shown or not, so nothing bound in an earlier frame
    // can survive into this one.
    TrackerRig rig;
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Mode()->calls.clear();
    rig.Step();
    EXPECT_EQ(rig.Mode()->calls, "deactivate;remove(spinosaurus);remove(trex);add(trex);activate;");
    rig.Tracking().Show("spinosaurus", CardAt(0.1f, 0.0f, -0.3f));
    rig.Mode()->calls.clear();
    rig.Step();
    // Removal goes by target name, but the adds follow the order in which the cards were shown:
    // trex was shown first and is added first. Each add is followed by its own activate, so two
    // cards give two.
    EXPECT_EQ(rig.Mode()->calls,
              "deactivate;remove(spinosaurus);remove(trex);add(trex);activate;add(spinosaurus);"
              "activate;");
    rig.Tracking().HideAll();
    rig.Mode()->calls.clear();
    rig.Step();
    // With no card in view the frame ends after the removals, and both targets end up hidden.
    EXPECT_EQ(rig.Mode()->calls, "deactivate;remove(spinosaurus);remove(trex);");
    EXPECT_FALSE(rig.TargetOf("trex").IsShown());
    EXPECT_FALSE(rig.TargetOf("spinosaurus").IsShown());
}

TEST(ImageTracker, ShowsAtThePosePositionAndRotationKeepingTheScale) {
    TrackerRig rig;
    // The scale is set before the card is found, so a controller that wrote the whole pose matrix
    // into the transform would lose the 2.0 and fail below.
    rig.Object("trex").GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    glm::mat4 pose = CardAt(0.05f, -0.02f, -0.4f);
    rig.Tracking().Show("trex", pose);
    rig.Step();
    engine::Transform& t = rig.Object("trex").GetTransform();
    EXPECT_NEAR(glm::distance(t.Position(), engine::Vector3(0.05f, -0.02f, -0.4f)), 0.0f, 1e-6f);
    EXPECT_LT(engine::AngleBetween(t.Rotation(), glm::quat_cast(glm::mat3(pose))), 0.01f);
    EXPECT_EQ(t.LocalScale(), engine::Vector3(2.0f));
    EXPECT_EQ(rig.TargetOf("trex").FoundId(), "target-1");
}

// [SECTION] tracker data paths

struct PathCase {
    const char* name;
    engine::Platform platform;
    std::vector<Target> targets;
    // The file name as handed to the tracker, with a flag that is true just for the raw file on
    // Android. Desktop raw files and absolute paths carry false.
    std::vector<std::pair<std::string, bool>> added;
};

// On the desktop a raw file gets the raw folder in front, so trex.mtd becomes
// /opt/morvanta/raw/trex.mtd, while Android passes the bare name. The last row pairs an empty file
// name with a good target to show that skipping the first does not stop the second from being
// added.
const PathCase kPathCases[] = {
    {"DesktopRawFileInTheRawFilesFolder",
     engine::Platform::LinuxDesktop,
     {{"trex", "trex", "trex.mtd"}},
     {{"/opt/morvanta/raw/trex.mtd", false}}},
    {"AndroidRawFileByBareNameInThePackage",
     engine::Platform::Android,
     {{"trex", "trex", "trex.mtd"}},
     {{"trex.mtd", true}}},
    {"AbsolutePathUnchangedOnTheDesktop",
     engine::Platform::LinuxDesktop,
     {{"trex", "trex", "/home/me/cards/trex.mtd", TrackerDataStorage::AbsolutePath}},
     {{"/home/me/cards/trex.mtd", false}}},
    {"AbsolutePathUnchangedOnAndroid",
     engine::Platform::Android,
     {{"trex", "trex", "/sdcard/trex.mtd", TrackerDataStorage::AbsolutePath}},
     {{"/sdcard/trex.mtd", false}}},
    {"EmptyFileNameAddsNothing",
     engine::Platform::LinuxHeadless,
     {{"trex", "trex", ""}, {"spinosaurus", "spinosaurus", "spinosaurus.mtd"}},
     {{"/opt/morvanta/raw/spinosaurus.mtd", false}}},
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages,
// where it would otherwise dump the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackerDataPath : public testing::TestWithParam<PathCase> {};

TEST_P(TrackerDataPath, IsAddedInTheFormOfItsStorage) {
    TrackerRig::Settings settings;
    settings.platform = GetParam().platform;
    settings.targets = GetParam().targets;
    TrackerRig rig(settings);
    EXPECT_EQ(rig.Tracking().AddedFiles(), GetParam().added);
    // A second load would put the last match behind the first, and the two positions would differ.
    EXPECT_EQ(rig.Tracking().Calls().find("data.load;"),
              rig.Tracking().Calls().rfind("data.load;"));  // loaded once
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits, with no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Table, TrackerDataPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] faults in the scene's set-up

TEST(ImageTracker, AFoundCardWithoutATargetObjectIsSkippedWithOneWarning) {
    TrackerRig::Settings settings;
    // The data file declares two cards while the scene has a target object for trex alone, which
    // leaves stegosaurus without a match. The declared path has to equal the one the trex target
    // resolves to.
    settings.script = [](tracking::ScriptedTracking& t) {
        t.DeclareTrackerFile("/opt/morvanta/raw/trex.mtd", {"trex", "stegosaurus"});
    };
    settings.targets = {{"trex", "trex", "trex.mtd"}};
    TrackerRig rig(settings);
    rig.Tracking().Show("stegosaurus", CardAt(0.0f, 0.0f, -0.3f));
    rig.Tracking().Show("trex", CardAt(0.1f, 0.0f, -0.3f));
    rig.Mode()->calls.clear();
    // The unmatched card stays in view for all five frames, so a warning given per frame would be
    // counted five times.
    rig.Step(5);
    EXPECT_EQ(rig.LogCount("'stegosaurus'"), 1u);
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
    EXPECT_EQ(rig.Mode()->calls.find("add(-)"), std::string::npos);
}

TEST(ImageTracker, AModelWithoutRotateIsShownAndBoundButNotTurned) {
    TrackerRig::Settings settings;
    // The final false is what leaves the model without its rotate component.
    settings.targets = {
        {"trex", "trex", "trex.mtd", TrackerDataStorage::RawFile, Target::Model::TRex, false}};
    TrackerRig rig(settings);
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    engine::Input& input = rig.GetEngine().GetInput();
    // The finger goes down in the frame that first shows the target and moves 40 pixels in the
    // next, so the drag reaches a model that is already bound. Its rotation must still be the
    // identity afterwards.
    input.InjectTouchDown(0, {100.0f, 100.0f});
    rig.Step();
    rig.Mode()->calls.clear();
    input.InjectTouchMove(0, {140.0f, 100.0f});
    rig.Step();
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
    EXPECT_EQ(rig.Mode()->calls, "deactivate;remove(trex);add(trex);activate;");
    EXPECT_EQ(rig.Object("trexModel").GetTransform().LocalRotation(), engine::IDENTITY_ROTATION);
    // These bring the total to five frames with the card in view, still with a single warning.
    rig.Step(3);
    EXPECT_EQ(rig.LogCount("has no RotateWithOneFinger"), 1u);
}

TEST(ImageTracker, TwoTargetObjectsWithOneNameKeepTheFirstAndWarnOnce) {
    TrackerRig::Settings settings;
    // Three objects share the name, so a warning for each duplicate would count two. The files of
    // the second and third must not be added either.
    settings.targets = {{"trex", "trex", "trex.mtd"},
                        {"trexCopy", "trex", "other.mtd"},
                        {"trexThird", "trex", "third.mtd"}};
    TrackerRig rig(settings);
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Step(3);
    EXPECT_EQ(rig.LogCount("two target objects are named 'trex'"), 1u);
    EXPECT_EQ(rig.Tracking().AddedFiles(),
              (std::vector<std::pair<std::string, bool>>{{"/opt/morvanta/raw/trex.mtd", false}}));
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
    EXPECT_FALSE(rig.TargetOf("trexCopy").IsShown());
}

TEST(ImageTracker, WithoutAModeControllerSaysSoForEachTargetAndFoundCard) {
    TrackerRig::Settings settings;
    settings.modeController = false;
    TrackerRig rig(settings);
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    // Start-up may have logged the same text already, so the step is judged by the difference.
    size_t before = rig.LogCount("WTF? Where is mode scene controller?");
    rig.Step();
    // Two targets hidden, one found and shown.
    EXPECT_EQ(rig.LogCount("WTF? Where is mode scene controller?") - before, 3u);
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
}

TEST(ImageTracker, WithoutACameraBackgroundSaysSoOnCreationAndStillTracks) {
    TrackerRig::Settings settings;
    settings.cameraBackground = false;
    TrackerRig rig(settings);
    EXPECT_EQ(rig.LogCount("camera background component cannot be found"), 1u);
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Step();
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
}

// [SECTION] leaving, pausing, camera failures

struct LeaveCase {
    const char* name;
    // True leaves by holding the back key, false by setting the controller's nextScene flag; both
    // must end in the same calls.
    bool backKey;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class Leaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, StopsCameraAndTrackerOnceAndDoesNoMoreWork) {
    TrackerRig rig;
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Step();
    rig.Tracking().ClearCalls();
    rig.Mode()->calls.clear();
    if (GetParam().backKey) {
        rig.GetEngine().GetInput().InjectBackKey(true);
    } else {
        rig.Controller().nextScene = true;
    }
    // Leaving takes effect in the first of these five frames: the tracker stops before the camera,
    // each once, and no update follows in any of them.
    rig.Step(5);
    // The driver's refresh still runs, but on a stopped camera; the controller does nothing.
    EXPECT_EQ(rig.Tracking().Calls(),
              "refresh;tracker.stop;camera.stop;refresh;refresh;refresh;refresh;");
    EXPECT_EQ(rig.Mode()->calls, "");
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());  // as the last working frame left it
}

INSTANTIATE_TEST_SUITE_P(Table, Leaving,
                         testing::Values(LeaveCase{"BackKeyHeld", true},
                                         LeaveCase{"NextSceneSet", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The options appear in the start-up sequence but not here, so a resume restarts the camera and
// the tracker without setting them again. Stopping runs tracker first, starting runs camera first.
TEST(ImageTracker, PauseAndResumeRestartWithoutReapplyingTheOptions) {
    TrackerRig rig;
    rig.Tracking().ClearCalls();
    rig.GetEngine().SetPaused(true);
    rig.GetEngine().SetPaused(false);
    rig.Step();
    EXPECT_EQ(rig.Tracking().Calls(),
              "tracker.stop;camera.stop;camera.start=0;tracker.start;refresh;update;");
}

TEST(ImageTracker, AFailedCameraStartIsTriedAgainOnlyOnResume) {
    TrackerRig::Settings settings;
    // The failure has to be scripted through the settings, because the camera is first started
    // while the rig is being built.
    settings.script = [](tracking::ScriptedTracking& t) {
        t.ScriptCamera().SetStartResult(tracking::CAMERA_START_OPEN_FAILED, "webcam:0 is busy");
    };
    TrackerRig rig(settings);
    rig.Step(10);
    EXPECT_EQ(rig.Tracking().ScriptCamera().StartCalls(), 1);
    EXPECT_TRUE(rig.Tracking().IsTrackerRunning());  // started all the same
    EXPECT_EQ(rig.LogCount("the camera did not start (webcam:0 is busy)"), 1u);
    rig.Tracking().ScriptCamera().SetStartResult(tracking::CAMERA_START_SUCCESS);
    rig.GetEngine().SetPaused(true);
    EXPECT_EQ(rig.Tracking().ScriptCamera().StopCalls(), 0);  // it never ran
    // Resuming calls the camera start at once, without waiting for a frame: the count is checked
    // before the next Step.
    rig.GetEngine().SetPaused(false);
    EXPECT_EQ(rig.Tracking().ScriptCamera().StartCalls(), 2);
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Step();
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
}

// Destroying the controller's object takes effect after the frame's normal work, which is why
// refresh and update still come first. The option is set back while the tracker still exists.
TEST(ImageTracker, LeavingTheSceneSetsNormalTrackingBeforeStopAndDestroy) {
    TrackerRig rig;
    rig.Tracking().ClearCalls();
    rig.GetEngine().Destroy(rig.Controller().Object());
    rig.Step();
    EXPECT_EQ(rig.Tracking().Calls(),
              "refresh;update;option(normal);tracker.stop;tracker.destroy;camera.stop;");
}

TEST(ImageTracker, ACameraThatStopsDeliveringShowsNoCardSaysSoOnceAndIsRetriedOnResume) {
    TrackerRig rig;
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Step();
    ASSERT_TRUE(rig.TargetOf("trex").IsShown());
    rig.Tracking().SetFramesDelivered(false);
    rig.Step(40);  // 0.8 s: a slow camera, not yet a stalled one
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
    // Sixty steps of 0.02 s make 1.2 s without a picture, past the one-second limit, so the target
    // is hidden.
    rig.Step(20);
    EXPECT_FALSE(rig.TargetOf("trex").IsShown());
    // Four more seconds of silence must not repeat the message.
    rig.Step(200);
    EXPECT_EQ(rig.LogCount("The camera stopped delivering pictures"), 1u);
    EXPECT_FALSE(rig.TargetOf("trex").IsShown());

    rig.Tracking().SetFramesDelivered(true);  // plugged in again: the resume retries it
    rig.GetEngine().SetPaused(true);
    rig.GetEngine().SetPaused(false);
    EXPECT_EQ(rig.Tracking().ScriptCamera().StartCalls(), 2);
    rig.Step();
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
}

// The stall rule counts real seconds: a paused game (time scale 0), slow motion or fast forward
// notices a camera that stops after one second of real time, as at normal speed.
class StalledCamera : public ::testing::TestWithParam<float> {};

// Scaled time would fail here at both ends: at scale 2, 45 steps would count as 1.8 s and hide the
// target too early, while at scale 0 or 0.5 the 55 steps would count as 0 or 0.55 s and the stall
// would go unnoticed.
TEST_P(StalledCamera, IsNoticedAfterOneRealSecondWhateverTheTimeScale) {
    TrackerRig rig;
    rig.GetEngine().GetTime().SetTimeScale(GetParam());
    rig.Tracking().Show("trex", CardAt(0.0f, 0.0f, -0.3f));
    rig.Step();
    ASSERT_TRUE(rig.TargetOf("trex").IsShown());
    rig.Tracking().SetFramesDelivered(false);
    rig.Step(45);  // 0.9 s of real time
    EXPECT_TRUE(rig.TargetOf("trex").IsShown());
    EXPECT_EQ(rig.LogCount("The camera stopped delivering pictures"), 0u);
    rig.Step(10);  // 1.1 s
    EXPECT_FALSE(rig.TargetOf("trex").IsShown());
    EXPECT_EQ(rig.LogCount("The camera stopped delivering pictures"), 1u);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, StalledCamera, ::testing::Values(0.0f, 0.5f, 1.0f, 2.0f),
                         [](const auto& info) {
                             // A test name cannot hold a decimal point, so the scale is written in
                             // tenths: 0.5 becomes Scale5Tenths and 2.0 becomes Scale20Tenths.
                             return "Scale" + std::to_string(int(info.param * 10.0f)) + "Tenths";
                         });

}  // namespace
