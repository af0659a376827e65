#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <glm/glm.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/ShippedCards.h"
#include "tracking/cv/adaptor/AnswerJson.h"
#include "tracking/cv/adaptor/TrackerService.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace {

using tracking::TrackingOption;
using tracking::cv::CameraFrame;
using tracking::cv::TrackerService;
using tracking::cv::VirtualCameraOptions;
using tracking::cv::VirtualCameraSource;
using tracking::cv::VirtualMotion;

const std::string CARDS_DIR = tracking_test::ShippedCardsFolder();

// Both shipped cards as tracker data bytes, as the page hands them to the worker.
struct Cards {
    static const Cards& Get() {
        static const Cards cards;
        return cards;
    }
    Cards() : data(tracking_test::ShippedCardTargets()) {
        for (const auto& target : data) {
            bytes.push_back(tracking::cv::TrackerDataFile::Encode(target));
        }
    }
    std::vector<tracking::cv::TrackerData> data;
    std::vector<std::vector<uint8_t>> bytes;
};

// One frame of the virtual camera holding both cards still, in grey.
::cv::Mat StillFrame() {
    VirtualCameraOptions options;
    options.cardDirectory = CARDS_DIR;
    options.motion = VirtualMotion::Static;
    VirtualCameraSource camera(options);
    std::string error;
    EXPECT_TRUE(camera.Open(error)) << error;
    CameraFrame frame;
    EXPECT_TRUE(camera.Read(frame));
    ::cv::Mat grey;
    ::cv::cvtColor(frame.image, grey, ::cv::COLOR_BGR2GRAY);
    return grey;
}

TrackerService Loaded() {
    TrackerService service;
    std::string error;
    for (size_t i = 0; i < Cards::Get().bytes.size(); ++i) {
        EXPECT_TRUE(service.AddTarget(Cards::Get().bytes[i], "card " + std::to_string(i), error))
            << error;
    }
    return service;
}

::cv::Mat Grey(const ::cv::Mat& bgr) {
    ::cv::Mat grey;
    ::cv::cvtColor(bgr, grey, ::cv::COLOR_BGR2GRAY);
    return grey;
}

// Where a pose puts a card's corners on the picture, with the intrinsics it was made with (card
// space: x to the right edge, z to the bottom edge; camera: y up, looking down -z).
std::array<::cv::Point2f, 4> Drawn(const glm::mat4& pose, const tracking::cv::CameraIntrinsics& k,
                                   double width, double height) {
    const glm::vec3 corners[4] = {{-width / 2, 0, -height / 2},
                                  {width / 2, 0, -height / 2},
                                  {width / 2, 0, height / 2},
                                  {-width / 2, 0, height / 2}};
    std::array<::cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 p = pose * glm::vec4(corners[i], 1.0f);
        out[i] = {static_cast<float>(k.cx + k.fx * p.x / -p.z),
                  static_cast<float>(k.cy - k.fy * p.y / -p.z)};
    }
    return out;
}

// The worker's tracker on the virtual camera held over both cards by a camera whose field of view
// (52 degrees) it is not told: every answer names its frame; after two seconds the focal length
// it uses is within 3 % and the cards' corners drawn from its poses lie within 2 px of the truth.
TEST(TrackerService, FindsBothCardsAndLearnsTheFocalLengthItWasNotTold) {
    TrackerService service = Loaded();
    EXPECT_EQ(service.TargetNames(), (std::vector<std::string>{"trex", "spinosaurus"}));
    service.Configure({true, TrackingOption::MultiTarget, true, 1});
    VirtualCameraOptions options;
    options.cardDirectory = CARDS_DIR;
    options.motion = VirtualMotion::Held;
    options.horizontalFovDegrees = 52.0;
    VirtualCameraSource camera(options);
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    const double truthFocal = 0.5 * camera.FrameSize().width / std::tan(26.0 * CV_PI / 180.0);
    CameraFrame frame;
    TrackerService::Answer answer;
    while (camera.Read(frame) && frame.seconds < 2.5) {
        answer = service.Track(Grey(frame.image), frame.index, frame.seconds, {});
        ASSERT_EQ(answer.frame, frame.index);
        ASSERT_EQ(answer.generation, 1u);
    }
    ASSERT_TRUE(answer.focalEstimated) << "no estimate after two seconds";
    EXPECT_NEAR(answer.intrinsics.fx, truthFocal, 0.03 * truthFocal);
    ASSERT_EQ(answer.result.Count(), 2u);
    for (const tracking::cv::GroundTruth& truth : frame.truth) {
        const tracking::FoundTarget* found = answer.result.Find(truth.target);
        ASSERT_NE(found, nullptr) << truth.target;
        const auto& data = Cards::Get().data[truth.target == "trex" ? 0 : 1];
        const double width = data.widthMm / 1000.0;
        const double height = width * data.reference.rows / data.reference.cols;
        const auto drawn = Drawn(found->pose, answer.intrinsics, width, height);
        EXPECT_LT(tracking_test::CornerError(drawn, truth.corners), 2.0) << truth.target;
    }
}

// A stopped tracker answers each frame with nothing; options of a new generation are named in the
// answers that follow; bad bytes and a second card of one name are refused with the reason.
TEST(TrackerService, AnswersFollowTheOptionsAndRefuseBadTrackerData) {
    TrackerService service = Loaded();
    const ::cv::Mat grey = StillFrame();
    std::string error;
    EXPECT_EQ(service.Track(grey, 0, 0.0, {}).result.Count(), 0u) << "not started";
    service.Configure({true, TrackingOption::MultiTarget, false, 7});
    const TrackerService::Answer found = service.Track(grey, 1, 0.033, {});
    EXPECT_EQ(found.generation, 7u);
    EXPECT_EQ(found.result.Count(), 2u);
    service.Configure({false, TrackingOption::MultiTarget, false, 8});
    const TrackerService::Answer stopped = service.Track(grey, 2, 0.066, {});
    EXPECT_EQ(stopped.generation, 8u);
    EXPECT_EQ(stopped.result.Count(), 0u);

    EXPECT_FALSE(service.AddTarget({1, 2, 3}, "junk", error));
    EXPECT_NE(error.find("junk"), std::string::npos) << error;
    EXPECT_FALSE(service.AddTarget(Cards::Get().bytes[0], "again", error));
    EXPECT_NE(error.find("already loaded"), std::string::npos) << error;
}

// An answer crosses from the worker to the page as JSON and comes back whole; anything else is
// refused with the reason.
TEST(TrackerService, AnAnswerCrossesAsJsonWhole) {
    TrackerService service = Loaded();
    service.Configure({true, TrackingOption::MultiTarget, false, 4});
    const TrackerService::Answer sent = service.Track(StillFrame(), 5, 0.25, {});
    std::string error;
    ASSERT_EQ(sent.result.Count(), 2u);
    TrackerService::Answer got;
    ASSERT_TRUE(tracking::cv::AnswerFromJson(
        nlohmann::json::parse(tracking::cv::AnswerToJson(sent).dump()), got, error))
        << error;
    EXPECT_EQ(got.frame, 5);
    EXPECT_EQ(got.generation, 4u);
    EXPECT_DOUBLE_EQ(got.intrinsics.fx, sent.intrinsics.fx);
    ASSERT_EQ(got.result.Count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(got.result.At(i).name, sent.result.At(i).name);
        EXPECT_EQ(got.result.At(i).id, sent.result.At(i).id);
        EXPECT_EQ(got.result.At(i).pose, sent.result.At(i).pose);
        EXPECT_EQ(got.result.At(i).corners, sent.result.At(i).corners);
    }
    for (const char* bad : {R"({"frame": 1})", R"({"frame": 1, "seconds": 0, "generation": 1,
        "intrinsics": [1, 2], "found": []})",
                            R"([1, 2, 3])"}) {
        EXPECT_FALSE(tracking::cv::AnswerFromJson(nlohmann::json::parse(bad), got, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
