#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/VirtualCameraApp.h"
#include "engine/Preferences.h"
#include "engine/render/Camera.h"
#include "main/harness/HeadlessHarness.h"
#include "tracking/cv/adaptor/CvTracking.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/tracker/PlanarPose.h"
#include "tracking/scene/ImageTargetComponent.h"

namespace {

using tracking::cv::VirtualCameraSource;

constexpr double CARD_WIDTH = 0.100;  // metres, as the shipped tracker data says
constexpr double CARD_HEIGHT = 0.070;

struct MotionCase {
    const char* name;
    friend void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }
    tracking::cv::VirtualMotion motion;
    double speed;
};

class ARSceneOnTheVirtualCamera : public testing::TestWithParam<MotionCase> {};

// The whole app on the real tracker: the AR scene loads the shipped tracker data, and each
// dinosaur's target object stands where the virtual camera truly drew its card.
TEST_P(ARSceneOnTheVirtualCamera, ShowsBothDinosaursAtTheirCardsTruePoses) {
    VirtualCameraSource* camera = nullptr;
    HeadlessHarness::Options options;
    options.frameTime = 1.0 / 30.0;  // one camera frame a frame
    tracking::cv::VirtualCameraOptions o;
    o.motion = GetParam().motion;
    o.speed = GetParam().speed;
    options.makeTracking = apptest::VirtualCameraTracking(o, camera);
    HeadlessHarness h(options);
    h.Step();
    apptest::OpenARAsReturningUser(h);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(h.Tracking().TargetNames().size(), 2u);  // the shipped tracker data loaded
    for (const engine::LogEntry& e : h.GetLog().Entries()) {
        EXPECT_EQ(e.level, engine::LogLevel::Info) << e.text;
    }

    h.Step(30);  // found and settled
    int checked = 0;
    for (int frame = 0; frame < 30; ++frame) {
        h.Step();
        auto state = h.Tracking().CurrentState();
        ASSERT_NE(state, nullptr);
        const tracking::cv::PlanarPose truePose(camera->Intrinsics());
        for (const tracking::cv::GroundTruth& truth : camera->TruthAt(state->Seconds())) {
            if (!truth.visible) {
                continue;
            }
            auto pose = truePose.Estimate(truth.corners, CARD_WIDTH, CARD_HEIGHT);
            ASSERT_TRUE(pose.has_value());
            auto* target = h.FindComponent<tracking::ImageTargetComponent>(truth.target);
            ASSERT_NE(target, nullptr) << truth.target;
            ASSERT_TRUE(target->IsShown()) << truth.target << " at frame " << state->Frame();
            const glm::vec3 at = target->GetTransform().Position();
            EXPECT_LT(glm::distance(at, glm::vec3((*pose)[3])), 0.005f)
                << truth.target << " at frame " << state->Frame();
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);  // both cards in most frames
    // The AR camera sees as the tracking camera does, so the posed dinosaurs stand on the cards.
    const engine::Camera::Intrinsics& k =
        h.FindComponent<engine::Camera>("ARCamera")->GetIntrinsics();
    EXPECT_FLOAT_EQ(k.fx, static_cast<float>(camera->Intrinsics().fx));
    EXPECT_FLOAT_EQ(k.cy, static_cast<float>(camera->Intrinsics().cy));
    EXPECT_EQ(k.imageWidth, camera->FrameSize().width);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ARSceneOnTheVirtualCamera,
    testing::Values(MotionCase{"Still", tracking::cv::VirtualMotion::Static, 1.0},
                    MotionCase{"SlowPan", tracking::cv::VirtualMotion::SlowPan, 0.5},
                    MotionCase{"Tour", tracking::cv::VirtualMotion::Tour, 1.0},
                    MotionCase{"HeldAtASlant", tracking::cv::VirtualMotion::Held, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
