#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/SyntheticScene.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/tracker/FocalLengthEstimator.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"

namespace {

using tracking::cv::FocalLengthEstimator;
using tracking::cv::VirtualCameraOptions;
using tracking::cv::VirtualCameraSource;
using tracking::cv::VirtualMotion;

const std::string CARDS_DIR = std::string(MORVANTA_ASSETS_DIR) + "/cards";

double FocalOf(double horizontalFovDegrees, int width) {
    return 0.5 * width / std::tan(horizontalFovDegrees * CV_PI / 360.0);
}

VirtualCameraOptions Held(double fovDegrees) {
    VirtualCameraOptions o;
    o.cardDirectory = CARDS_DIR;
    o.motion = VirtualMotion::Held;
    o.horizontalFovDegrees = fovDegrees;
    return o;
}

// From the cards' true homographies, with the corners a little off as a tracker's are, the
// focal length comes out within 1 % for narrow and wide cameras alike; a card seen straight on
// gives none (it says nothing about the focal length).
struct FovCase {
    const char* name;
    double fovDegrees;
};
void PrintTo(const FovCase& c, std::ostream* os) {
    *os << c.name;
}
const FovCase FOV_CASES[] = {{"Narrow45", 45.0}, {"Desktop60", 60.0}, {"Wide75", 75.0}};

class FocalFromTruth : public ::testing::TestWithParam<FovCase> {};

TEST_P(FocalFromTruth, TheHeldPathGivesTheCamerasFocalLength) {
    VirtualCameraSource camera(Held(GetParam().fovDegrees));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    const ::cv::Size frame = camera.FrameSize();
    const double truth = FocalOf(GetParam().fovDegrees, frame.width);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.3);  // pixels
    FocalLengthEstimator estimator;
    for (double t = 0.0; t < 2.0; t += 1.0 / 30.0) {
        for (size_t card = 0; card < 2; ++card) {
            const ::cv::Matx33d h = camera.CardHomography(card, t);
            // The card's corners, moved by the noise, and the homography fitted back to them.
            std::vector<::cv::Point2f> from = {{0, 0}, {1000, 0}, {1000, 700}, {0, 700}}, to;
            for (const ::cv::Point2f& p : from) {
                const ::cv::Vec3d q = h * ::cv::Vec3d(p.x * 1.0, p.y * 1.0, 1.0);
                to.emplace_back(static_cast<float>(q[0] / q[2] + noise(random)),
                                static_cast<float>(q[1] / q[2] + noise(random)));
            }
            estimator.Add(::cv::Matx33d(::cv::getPerspectiveTransform(from, to)), frame, t);
        }
    }
    ASSERT_TRUE(estimator.Estimate()) << estimator.Samples() << " samples";
    EXPECT_NEAR(*estimator.Estimate(), truth, 0.01 * truth);
}

INSTANTIATE_TEST_SUITE_P(Cameras, FocalFromTruth, ::testing::ValuesIn(FOV_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FocalLengthEstimator, ACardFacingTheCameraGivesNoneAndNothingIsGuessed) {
    FocalLengthEstimator estimator;
    // A card straight in front of the camera: only a scale and a shift.
    const ::cv::Matx33d facing(0.4, 0.0, 120.0, 0.0, 0.4, 100.0, 0.0, 0.0, 1.0);
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(estimator.Add(facing, {640, 480}, i / 30.0));
    }
    EXPECT_FALSE(estimator.Estimate());
    EXPECT_EQ(estimator.Samples(), 0u);
}

// As the app runs it: the tracker's own homographies of both shipped cards, on the held path of
// a camera whose field of view (52 degrees) nobody told it: within 3 % after two seconds.
TEST(FocalLengthEstimator, FromTheTrackersCardsOnTheHeldPathWithinThreePercentInTwoSeconds) {
    const double fov = 52.0;
    VirtualCameraSource camera(Held(fov));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    std::vector<std::shared_ptr<const tracking::cv::TargetModel>> models;
    for (const char* name : {"trex", "spinosaurus"}) {
        const ::cv::Mat card =
            ::cv::imread(CARDS_DIR + "/" + name + "_card.png", ::cv::IMREAD_COLOR);
        ASSERT_FALSE(card.empty());
        models.push_back(std::make_shared<const tracking::cv::TargetModel>(
            tracking_test::BuildTarget(card, name), std::string("target-") + name));
    }
    tracking::cv::ImageTargetTracker tracker;
    tracker.SetTargets(models);
    tracker.SetOption(tracking::TrackingOption::MultiTarget);
    FocalLengthEstimator estimator;
    tracking::cv::CameraFrame frame;
    while (camera.Read(frame) && frame.seconds < 2.0) {
        const auto report = tracker.Process(frame.image, frame.seconds);
        for (const auto& target : report.targets) {
            if (!target.held) {
                estimator.Add(target.homography, frame.image.size(), frame.seconds);
            }
        }
    }
    const double truth = FocalOf(fov, camera.FrameSize().width);
    ASSERT_TRUE(estimator.Estimate()) << estimator.Samples() << " samples in two seconds";
    EXPECT_NEAR(*estimator.Estimate(), truth, 0.03 * truth);
}

}  // namespace
