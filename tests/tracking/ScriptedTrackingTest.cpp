#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "tracking/ScriptedTracking.h"

namespace {

using tracking::CAMERA_START_OPEN_FAILED;
using tracking::CAMERA_START_SUCCESS;
using tracking::ScriptedTracking;
using tracking::TrackerKind;
using tracking::TrackingOption;

class ScriptedTrackingTest : public ::testing::Test {
protected:
    // Brings the tracker to the point where Refresh yields a frame. ASSERT macros need a function
    // returning void, and a failure leaves only this helper, not the test that called it.
    void StartAll() {
        // The order of the names matters: trex comes first and is later expected to carry the id
        // "target-0".
        tracking.DeclareTrackerFile("cards.mtd", {"trex", "spinosaurus"});
        tracking.AddTrackerData("cards.mtd", true);
        ASSERT_TRUE(tracking.LoadTrackerData());
        ASSERT_EQ(tracking.Camera().Start(), CAMERA_START_SUCCESS);
        tracking.StartTracker(TrackerKind::Image);
    }
    // gtest builds a new fixture object for each test, so options, shown targets and the call log
    // do not carry over.
    ScriptedTracking tracking;
};

TEST_F(ScriptedTrackingTest, NoStateUntilTheFirstRefreshWithARunningCamera) {
    EXPECT_EQ(tracking.CurrentState(), nullptr);
    tracking.Refresh();  // camera not started
    EXPECT_EQ(tracking.CurrentState(), nullptr);
    StartAll();
    tracking.Refresh();
    ASSERT_NE(tracking.CurrentState(), nullptr);
    // The earlier Refresh without a camera was not counted, so the first real frame is number 0.
    EXPECT_EQ(tracking.CurrentState()->Frame(), 0);
    EXPECT_FALSE(tracking.CurrentState()->Image().Empty());
}

TEST_F(ScriptedTrackingTest, FindsShownTargetsAccordingToTheMode) {
    StartAll();
    const glm::mat4 trexPose = ScriptedTracking::FacingCamera({0.05f, 0.0f, -0.3f});
    tracking.Show("trex", trexPose);
    tracking.Show("spinosaurus", ScriptedTracking::FacingCamera({-0.05f, 0.0f, -0.3f}));
    tracking.Show("unknown", ScriptedTracking::FacingCamera({0.0f, 0.0f, -0.3f}));
    tracking.Refresh();

    auto normal = tracking.UpdateState();
    // Two targets with data are shown, but the default mode reports just one.
    ASSERT_EQ(normal->Result().Count(), 1u);
    EXPECT_EQ(normal->Result().At(0).name, "trex");
    EXPECT_EQ(normal->Result().At(0).id, "target-0");
    // Exact equality holds because the scripted pose is handed through without smoothing or
    // recomputation.
    EXPECT_EQ(normal->Result().At(0).pose, trexPose);
    // UpdateState also stores what it returns: both calls give the same object.
    EXPECT_EQ(tracking.CurrentState(), normal);

    tracking.SetTrackingOption(TrackingOption::MultiTarget);
    // No Refresh comes in between: a changed option takes effect at the next UpdateState on the
    // same frame.
    auto multi = tracking.UpdateState();
    ASSERT_EQ(multi->Result().Count(), 2u);  // "unknown" has no tracker data
    EXPECT_EQ(multi->Result().At(1).name, "spinosaurus");
    EXPECT_THROW(multi->Result().At(2), std::out_of_range);

    tracking.Hide("trex");
    // Multi-target mode is still on, so the one left is spinosaurus.
    EXPECT_EQ(tracking.UpdateState()->Result().Count(), 1u);
    tracking.StopTracker();
    // Stopping the tracker empties the result, although spinosaurus is still shown, and a valid
    // state is still returned.
    EXPECT_EQ(tracking.UpdateState()->Result().Count(), 0u);
}

TEST_F(ScriptedTrackingTest, OptionsModesExcludeEachOtherJitterIsIndependent) {
    tracking.SetTrackingOption(TrackingOption::JitterReduction);
    tracking.SetTrackingOption(TrackingOption::Extended);
    EXPECT_EQ(tracking.Mode(), TrackingOption::Extended);
    tracking.SetTrackingOption(TrackingOption::MultiTarget);
    EXPECT_EQ(tracking.Mode(), TrackingOption::MultiTarget);
    // Jitter reduction was set before both mode changes, so this shows that switching modes does
    // not clear it.
    EXPECT_TRUE(tracking.JitterReduction());
}

TEST_F(ScriptedTrackingTest, FailedCameraStartReturnsItsCodeAndFindsNothing) {
    // The result must be scripted before Start is called, since Start returns it and LastError
    // repeats the text.
    tracking.ScriptCamera().SetStartResult(CAMERA_START_OPEN_FAILED, "no webcam at /dev/video0");
    tracking.AddTrackerData("/abs/trex.mtd", false);
    tracking.LoadTrackerData();
    EXPECT_EQ(tracking.Camera().Start(), CAMERA_START_OPEN_FAILED);
    EXPECT_FALSE(tracking.Camera().IsStarted());
    EXPECT_EQ(tracking.Camera().LastError(), "no webcam at /dev/video0");
    tracking.StartTracker(TrackerKind::Image);
    tracking.Show("trex", ScriptedTracking::FacingCamera({0, 0, -0.3f}));
    tracking.Refresh();
    EXPECT_EQ(tracking.CurrentState(), nullptr);
    // With no frame CurrentState is null, yet UpdateState still returns a state that can be
    // dereferenced, with no results in it.
    EXPECT_EQ(tracking.UpdateState()->Result().Count(), 0u);
}

TEST_F(ScriptedTrackingTest, RecordsCallsInOneLog) {
    tracking.FailTrackerFile("bad.mtd", "bad.mtd: not a tracker data file");
    std::vector<std::string> messages;
    tracking.SetMessageSink(
        [&](tracking::TrackingMessageLevel, const std::string& text) { messages.push_back(text); });
    tracking.AddTrackerData("trex.mtd", true);
    tracking.AddTrackerData("bad.mtd", false);
    // One bad file makes the whole load return false, but the good file is kept, as the target
    // names show.
    EXPECT_FALSE(tracking.LoadTrackerData());
    // trex.mtd was never declared with target names, so its single target takes the file name
    // without the extension.
    EXPECT_EQ(tracking.TargetNames(), std::vector<std::string>{"trex"});
    EXPECT_EQ(messages, std::vector<std::string>{"bad.mtd: not a tracker data file"});
    tracking.Camera().Start();
    tracking.StartTracker(TrackerKind::Image);
    tracking.SetTrackingOption(TrackingOption::MultiTarget);
    tracking.Refresh();
    tracking.UpdateState();
    tracking.SetTrackingOption(TrackingOption::Normal);
    tracking.StopTracker();
    tracking.DestroyTracker();
    tracking.Camera().Stop();
    // The string must match exactly, so the order of the calls above counts. The flag of
    // AddTrackerData appears as package for true and path for false, and camera.start carries its
    // result code. Setting the sink, scripting the bad file and reading the target names leave no
    // entry.
    EXPECT_EQ(tracking.Calls(),
              "data.add(trex.mtd,package);data.add(bad.mtd,path);data.load;camera.start=0;"
              "tracker.start;option(multi-target);refresh;update;option(normal);tracker.stop;"
              "tracker.destroy;camera.stop;");
}

TEST_F(ScriptedTrackingTest, ZoomIsClampedAndEveryRequestRecorded) {
    tracking.ScriptCamera().SetMaxZoom(4.0f);
    EXPECT_TRUE(tracking.Camera().SetZoom(2.0f));
    // A request out of range still succeeds and is clamped: 9 becomes the maximum of 4, and -1
    // below becomes 0.
    EXPECT_TRUE(tracking.Camera().SetZoom(9.0f));
    EXPECT_FLOAT_EQ(tracking.Camera().Zoom(), 4.0f);
    EXPECT_TRUE(tracking.Camera().SetZoom(-1.0f));
    EXPECT_FLOAT_EQ(tracking.Camera().Zoom(), 0.0f);
    // The log keeps the values as requested, before clamping. The extra parentheses stop the macro
    // from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(tracking.ScriptCamera().ZoomRequests(), (std::vector<float>{2.0f, 9.0f, -1.0f}));
    tracking.ScriptCamera().SetMaxZoom(0.0f);
    // A maximum of zero means there is no zoom at all, so the request is refused rather than
    // clamped.
    EXPECT_FALSE(tracking.Camera().SetZoom(1.0f));
}

TEST(ScriptedTrackingPose, FacingCameraIsRigidAndPutsTheCardFaceTowardsTheCamera) {
    const glm::mat4 pose = ScriptedTracking::FacingCamera({0.0f, 0.1f, -0.4f});
    // The mat3 keeps only the rotation and drops the translation, which is checked separately
    // below.
    const glm::mat3 rotation(pose);
    EXPECT_NEAR(glm::determinant(rotation), 1.0f, 1e-6f);
    // Out of the face (+Y) points at the camera, the top edge (-Z) points up in the image.
    EXPECT_EQ(rotation * glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    // Together with the line above this is a quarter turn about X, whose entries are 0, 1 and -1,
    // so exact comparison works.
    EXPECT_EQ(rotation * glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    // The w of 1 lets the translation act, so the card's centre must land exactly on the position
    // passed in.
    EXPECT_EQ(glm::vec3(pose * glm::vec4(0, 0, 0, 1)), glm::vec3(0.0f, 0.1f, -0.4f));
}

}  // namespace
