#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>

#include "support/ShippedCards.h"
#include "support/SyntheticScene.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"
#include "tracking/cv/tracker/PlanarPose.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

using tracking::TrackingOption;
using tracking::cv::ImageTargetTracker;
using tracking::cv::TargetModel;
using tracking_test::CornerError;
using tracking_test::Corners;
using tracking_test::Placement;

constexpr double FPS = 30.0;
const ::cv::Size kFrame(640, 480);

// Two cards and a desk, shared by the tests (the models take a moment to build).
struct Scene {
    static Scene& Get() {
        static Scene scene;
        return scene;
    }
    ::cv::Mat cards[2] = {tracking_test::MakeCard(21), tracking_test::MakeCard(22)};
    ::cv::Mat desk = tracking_test::MakeDesk(4);
    std::vector<std::shared_ptr<const TargetModel>> models = {
        std::make_shared<const TargetModel>(tracking_test::BuildTarget(cards[0], "first"),
                                            "target-0"),
        std::make_shared<const TargetModel>(tracking_test::BuildTarget(cards[1], "second"),
                                            "target-1")};
};

struct Shown {
    size_t card;
    Placement placement;
};

class SequenceTest : public ::testing::Test {
protected:
    SequenceTest() { tracker.SetTargets(scene.models); }

    // Renders one frame with the given cards and tracks it.
    ImageTargetTracker::Report Step(const std::vector<Shown>& shown,
                                    tracking_test::Look look = {}) {
        std::vector<tracking_test::DrawnCard> drawn;
        truth.clear();
        for (const Shown& s : shown) {
            const ::cv::Mat& card = scene.cards[s.card];
            const ::cv::Matx33d h =
                tracking_test::PlacementHomography(card.size(), kFrame, s.placement);
            drawn.push_back({&card, h});
            truth.push_back(Corners(h, card.size()));
        }
        look.seed = static_cast<uint64_t>(frame) + 100;
        const ::cv::Mat image = tracking_test::Render(scene.desk, drawn, look);
        return tracker.Process(image, frame++ / FPS);
    }

    const ImageTargetTracker::Target* Find(const ImageTargetTracker::Report& report, size_t card) {
        for (const auto& target : report.targets) {
            if (target.target == card) {
                return &target;
            }
        }
        return nullptr;
    }

    // Corner error of a found card against the truth of the shown card at `index` in this frame.
    double Error(const ImageTargetTracker::Target& target, size_t index) const {
        return CornerError(target.corners, truth[index]);
    }

    Scene& scene = Scene::Get();
    ImageTargetTracker tracker;
    int frame = 0;
    std::vector<std::array<::cv::Point2f, 4>> truth;
};

// The tracker's pose checked whole: the card's four corners, placed in space by the pose, against
// where a PnP solver of its own puts them from the true corners and the card's printed size. A
// pose wrong in position, turn, tilt or the card's proportions misses by centimetres.
void ExpectPoseMatchesTruth(const glm::mat4& pose, const std::array<::cv::Point2f, 4>& corners,
                            const tracking::cv::CameraIntrinsics& intrinsics, double width,
                            double height, const std::string& where) {
    const auto expected = tracking_test::TrueCornersInSpace(corners, intrinsics, width, height);
    const float w = static_cast<float>(width / 2), h = static_cast<float>(height / 2);
    // The engine's card: centre at the origin, in the X-Z plane, top-left at (-w, 0, -h).
    const glm::vec4 card[4] = {{-w, 0, -h, 1}, {w, 0, -h, 1}, {w, 0, h, 1}, {-w, 0, h, 1}};
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec4 at = pose * card[i];
        const float distance = std::sqrt(expected[i].dot(expected[i]));
        // Half a pixel of corner error moves a corner about 0.3% of its distance along the ray.
        const float tolerance = 0.01f * distance;
        EXPECT_NEAR(at.x, expected[i].x, tolerance) << where << ", corner " << i;
        EXPECT_NEAR(at.y, expected[i].y, tolerance) << where << ", corner " << i;
        EXPECT_NEAR(at.z, expected[i].z, tolerance) << where << ", corner " << i;
    }
}

Placement Moving(int i) {
    return {{200.0f + 8.0f * i, 200.0f + 3.0f * i}, 260.0f - 2.0f * i, 1.5f * i, 1.0f * i, 0.0f};
}

TEST_F(SequenceTest, FollowsAMovingCardFrameToFrameWithSubPixelCorners) {
    tracker.SetOption(TrackingOption::Normal);
    std::vector<double> errors;
    int detections = 0;
    for (int i = 0; i < 24; ++i) {
        const auto report = Step({{0, Moving(i)}}, {2.0, 0.0, 1.0 - 0.01 * i, 0.0, 0, {}});
        detections += report.detectionRan;
        const auto* found = Find(report, 0);
        ASSERT_NE(found, nullptr) << "frame " << i;
        EXPECT_FALSE(found->held);
        errors.push_back(Error(*found, 0));
    }
    // Detected once, then followed: in normal mode nothing else is searched for.
    EXPECT_EQ(detections, 1);
    std::sort(errors.begin(), errors.end());
    EXPECT_LT(errors[errors.size() / 2], 0.5);
    EXPECT_LT(errors.back(), 1.0);
}

TEST_F(SequenceTest, PoseMatchesTheTruePlacementOfATurnedTiltedCard) {
    tracker.SetOption(TrackingOption::Normal);
    tracker.SetJitterReduction(false);
    const auto& data = scene.models[0]->Data();
    const double width = data.widthMm / 1000.0;
    const double height = width * scene.cards[0].rows / scene.cards[0].cols;
    ASSERT_NE(width, height) << "a card whose sides differ, so that swapping them shows";
    int checked = 0;
    for (int i = 0; i < 8; ++i) {
        const Placement p{{280.0f + 6.0f * i, 250}, 250, 12.0f * i, 30.0f, -15.0f + 4.0f * i};
        const auto report = Step({{0, p}});
        const auto* found = Find(report, 0);
        ASSERT_NE(found, nullptr) << "frame " << i;
        ExpectPoseMatchesTruth(found->pose, truth[0],
                               tracking::cv::PlanarPose::DefaultIntrinsics(kFrame), width, height,
                               "frame " + std::to_string(i));
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

// The same on the virtual camera's frames, its ground truth and its intrinsics, with the shipped
// Tyrannosaurus card (printed 100 x 70 mm).
TEST(VirtualCameraSequence, PoseMatchesTheGroundTruthOfTheShippedCard) {
    const ::cv::Mat image =
        ::cv::imread(std::string(MORVANTA_ASSETS_DIR) + "/cards/trex_card.png", ::cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    ImageTargetTracker tracker;
    tracker.SetTargets({std::make_shared<const TargetModel>(
        tracking_test::BuildTarget(image, "trex", 100.0f), "target-0")});
    tracker.SetOption(TrackingOption::Normal);
    tracker.SetJitterReduction(false);
    tracking::cv::VirtualCameraOptions o;
    o.cards = {"trex"};
    o.cardDirectory = std::string(MORVANTA_ASSETS_DIR) + "/cards";
    o.motion = tracking::cv::VirtualMotion::Tilt;
    o.noise = 0.0;
    o.blur = 0.0;
    tracking::cv::VirtualCameraSource camera(o);
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    const double width = 0.1, height = width * image.rows / image.cols;
    int checked = 0;
    tracking::cv::CameraFrame frame;
    for (int i = 0; i < 40 && camera.Read(frame); ++i) {
        tracker.SetIntrinsics(camera.Intrinsics());
        const auto report = tracker.Process(frame.image, frame.seconds);
        if (report.targets.empty() || frame.truth.empty() || !frame.truth[0].visible) {
            continue;
        }
        ExpectPoseMatchesTruth(report.targets[0].pose, frame.truth[0].corners, camera.Intrinsics(),
                               width, height, "frame " + std::to_string(i));
        ++checked;
    }
    EXPECT_GE(checked, 30) << "the card is found in most frames of the tilt";
}

TEST_F(SequenceTest, LosesACardThatLeavesAndFindsItAgainWhenItReturns) {
    tracker.SetOption(TrackingOption::MultiTarget);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(Find(Step({{0, Moving(i)}}), 0), nullptr) << "frame " << i;
    }
    for (int i = 0; i < 4; ++i) {
        const auto report = Step({});
        EXPECT_TRUE(report.targets.empty()) << "gone in the first frame without it";
        EXPECT_TRUE(report.detectionRan) << "nothing tracked: search every frame";
    }
    const Placement back{{420, 300}, 200, -40, 0, 20};
    const auto report = Step({{0, back}});
    const auto* found = Find(report, 0);
    ASSERT_NE(found, nullptr) << "found again in the first frame it is back";
    EXPECT_LT(Error(*found, 0), 1.0);
}

TEST_F(SequenceTest, TracksTwoCardsAtOnceAndPicksUpOneThatArrivesLater) {
    tracker.SetOption(TrackingOption::MultiTarget);
    const Placement left{{170, 240}, 220, 10, 0, 0};
    auto right = [](int i) { return Placement{{470.0f - 2.0f * i, 240}, 200, -20, 0, 15}; };
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Step({{0, left}}).targets.size(), 1u);
    }
    int firstSeen = -1;
    for (int i = 0; i < 12; ++i) {
        const auto report = Step({{0, left}, {1, right(i)}});
        ASSERT_NE(Find(report, 0), nullptr) << "frame " << i;
        if (const auto* second = Find(report, 1)) {
            if (firstSeen < 0) {
                firstSeen = i;
            }
            EXPECT_LT(Error(*second, 1), 1.0);
        } else {
            EXPECT_LT(firstSeen, 0) << "once found, the second card stays tracked";
        }
    }
    // Searched for within the re-detection budget: once every 5 frames while a card is tracked.
    ASSERT_GE(firstSeen, 0);
    EXPECT_LE(firstSeen, 5);
    EXPECT_EQ(Step({{0, left}, {1, right(12)}}).targets.size(), 2u);
}

// The re-detection budget itself: while one card is tracked and the other is missing, the search
// for it runs once every 5 frames, no more often and no less.
TEST_F(SequenceTest, SearchesForAMissingCardExactlyEveryFifthFrame) {
    tracker.SetOption(TrackingOption::MultiTarget);
    const Placement left{{170, 240}, 220, 10, 0, 0};
    ASSERT_TRUE(Step({{0, left}}).detectionRan) << "nothing tracked yet: a search";
    std::string searches;
    for (int i = 1; i <= 20; ++i) {
        const auto report = Step({{0, left}});
        ASSERT_NE(Find(report, 0), nullptr) << "frame " << i;
        searches += report.detectionRan ? 'S' : '.';
    }
    EXPECT_EQ(searches, "....S....S....S....S");
}

TEST_F(SequenceTest, FollowsASuddenJumpByOpticalFlowWithoutSearchingAgain) {
    tracker.SetOption(TrackingOption::Normal);
    auto at = [](float x, float turn) { return Placement{{x, 240}, 260, turn, 10, 0}; };
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(Find(Step({{0, at(200.0f + 2.0f * i, 0)}}), 0), nullptr) << "frame " << i;
    }
    // 35 px and 6° in one frame: far beyond where the last motion puts the card.
    const auto jumped = Step({{0, at(241.0f, 6.0f)}});
    EXPECT_FALSE(jumped.detectionRan);
    EXPECT_GE(jumped.flowFallbacks, 1);
    const auto* found = Find(jumped, 0);
    ASSERT_NE(found, nullptr) << "followed through the jump";
    EXPECT_LT(Error(*found, 0), 1.0);
    const auto after = Step({{0, at(243.0f, 6.0f)}});
    ASSERT_NE(Find(after, 0), nullptr);
    EXPECT_LT(Error(*Find(after, 0), 0), 1.0);
}

TEST_F(SequenceTest, KeepsItsCornersWhileSomethingCoversPartOfTheCard) {
    tracker.SetOption(TrackingOption::Normal);
    const Placement still{{320, 240}, 300, 0, 0, 0};
    int refined = 0;
    for (int i = 0; i < 12; ++i) {
        // A grey sheet slides over the card's left side until it covers a third of it.
        tracking_test::Look look{2.0, 0.0, 1.0, 0.0, 0, {}};
        look.occluder = ::cv::Rect(70 + 10 * std::min(i, 10), 150, 100, 200);
        const auto report = Step({{0, still}}, look);
        const auto* found = Find(report, 0);
        ASSERT_NE(found, nullptr) << "frame " << i;
        // What is left in view still pins the card to within a pixel or so.
        EXPECT_LT(Error(*found, 0), 1.2) << "frame " << i;
        refined += report.coveredRefinements;
    }
    EXPECT_GT(refined, 0) << "the covered card was refined robustly";
}

TEST_F(SequenceTest, TracksTwoCardsWhileOneLiesOverTheOther) {
    tracker.SetOption(TrackingOption::MultiTarget);
    // The second card, drawn on top, slides over the first until it covers half of it.
    auto under = [](int i) { return Placement{{200.0f + 1.0f * i, 240}, 240, 0.5f * i, 0, 0}; };
    auto over = [](int i) { return Placement{{470.0f - 5.0f * i, 250}, 220, -0.5f * i, 0, 10}; };
    int fallbacks = 0;
    for (int i = 0; i < 24; ++i) {
        const auto report = Step({{0, under(i)}, {1, over(i)}});
        fallbacks += report.flowFallbacks;
        if (i < 6) {
            continue;  // the second card may still be on its way to being detected
        }
        const auto* bottom = Find(report, 0);
        const auto* top = Find(report, 1);
        ASSERT_NE(bottom, nullptr) << "frame " << i;
        ASSERT_NE(top, nullptr) << "frame " << i;
        EXPECT_LT(Error(*top, 1), 0.6) << "frame " << i;
        EXPECT_LT(Error(*bottom, 0), 1.0) << "frame " << i;
    }
    EXPECT_EQ(fallbacks, 0) << "each card's alignment leaves the other's outline out";
}

TEST_F(SequenceTest, NormalModeReportsOneCardEvenWithBothInView) {
    tracker.SetOption(TrackingOption::Normal);
    for (int i = 0; i < 8; ++i) {
        const auto report =
            Step({{0, {{170, 240}, 220, 0, 0, 0}}, {1, {{470, 240}, 200, 0, 0, 0}}});
        EXPECT_EQ(report.targets.size(), 1u) << "frame " << i;
    }
}

TEST_F(SequenceTest, ExtendedModeHoldsALostCardForHalfASecond) {
    tracker.SetOption(TrackingOption::Extended);
    const Placement still{{320, 240}, 250, 5, 10, 0};
    ImageTargetTracker::Target last;
    for (int i = 0; i < 5; ++i) {
        const auto report = Step({{0, still}});
        ASSERT_EQ(report.targets.size(), 1u);
        last = report.targets[0];
    }
    const int lostAt = frame;
    int held = 0;
    while (frame < lostAt + 20) {
        const auto report = Step({});
        if (report.targets.empty()) {
            break;
        }
        EXPECT_TRUE(report.targets[0].held);
        EXPECT_EQ(report.targets[0].corners, last.corners) << "kept at its last pose";
        ++held;
    }
    // Held while less than 0.5 s of camera time has passed since the loss: 15 frames at 30 fps.
    EXPECT_EQ(held, 15);
    EXPECT_TRUE(Step({}).targets.empty());
}

TEST_F(SequenceTest, ExtendedModeTakesTheCardBackWhenItReturnsWhileHeld) {
    tracker.SetOption(TrackingOption::Extended);
    const Placement still{{320, 240}, 250, 5, 10, 0};
    for (int i = 0; i < 3; ++i) {
        Step({{0, still}});
    }
    Step({});
    const auto report = Step({{0, {{300, 250}, 240, 10, 10, 0}}});
    ASSERT_EQ(report.targets.size(), 1u);
    EXPECT_FALSE(report.targets[0].held);
    EXPECT_LT(Error(report.targets[0], 0), 1.0);
}

class JitterTest : public SequenceTest {
protected:
    double MeasureJitter(bool smooth) {
        tracker.SetOption(TrackingOption::MultiTarget);
        tracker.SetJitterReduction(smooth);
        const Placement still{{320, 240}, 220, 12, 25, 0};
        std::vector<::cv::Point2f> corners;
        for (int i = 0; i < 40; ++i) {
            const auto report = Step({{0, still}}, {3.0, 0.0, 1.0, 0.0, 0, {}});
            EXPECT_EQ(report.targets.size(), 1u);
            if (i >= 10 && !report.targets.empty()) {
                corners.push_back(report.targets[0].corners[0]);
            }
        }
        ::cv::Scalar mean, deviation;
        ::cv::meanStdDev(corners, mean, deviation);
        return std::hypot(deviation[0], deviation[1]);
    }
};

TEST_F(JitterTest, JitterReductionSteadiesAStillCard) {
    const double raw = MeasureJitter(false);
    tracker.Reset();
    const double smoothed = MeasureJitter(true);
    EXPECT_LT(smoothed, 0.1);
    EXPECT_LT(smoothed, raw * 0.6) << "raw " << raw;
}

TEST_F(JitterTest, JitterReductionAddsNoVisibleLagToAMovingCard) {
    tracker.SetOption(TrackingOption::MultiTarget);
    tracker.SetJitterReduction(true);
    double worst = 0.0;
    for (int i = 0; i < 20; ++i) {
        const auto report = Step({{0, {{160.0f + 10.0f * i, 240}, 240, 0, 0, 0}}});
        ASSERT_EQ(report.targets.size(), 1u);
        if (i >= 5) {
            worst = std::max(worst, Error(report.targets[0], 0));
        }
    }
    // Moving 300 px/s: the smoothed corners trail by less than a pixel (about 3 px without the
    // speed-dependent cut-off).
    EXPECT_LT(worst, 1.0);
}

// [SECTION] what real cameras do

// A card held still for `still` frames, then moving sideways by `speed` pixels a frame, rendered
// as a camera exposes it: the mean of `renders` pictures over `exposure` of a frame's time
// (motion blur along the motion), and the true corners in the middle of the exposure.
struct Filmed {
    std::vector<::cv::Mat> images;
    std::vector<std::array<::cv::Point2f, 4>> truth;
};

// `frames` frames of the first card moved right by `moved(t)` pixels at time t (frames), each the
// mean of `renders` pictures over the `exposure` (share of a frame's time).
Filmed Film(const Scene& scene, int frames, const std::function<float(double)>& moved,
            double exposure, int renders) {
    auto at = [&](double t) { return Placement{{150.0f + moved(t), 240.0f}, 280, 8, 20, 0}; };
    const ::cv::Mat& card = scene.cards[0];
    Filmed filmed;
    for (int i = 0; i < frames; ++i) {
        ::cv::Mat sum(kFrame, CV_32FC3, ::cv::Scalar::all(0));
        for (int k = 0; k < renders; ++k) {
            const double t = i + (renders == 1 ? 0.0 : exposure * (k / (renders - 1.0) - 0.5));
            const ::cv::Matx33d h = tracking_test::PlacementHomography(card.size(), kFrame, at(t));
            ::cv::Mat picture;
            tracking_test::Render(scene.desk, {{&card, h}}, {}).convertTo(picture, CV_32FC3);
            sum += picture;
        }
        ::cv::Mat noise(kFrame, CV_32FC3);
        ::cv::RNG(static_cast<uint64_t>(i) + 7).fill(noise, ::cv::RNG::NORMAL, 0.0, 2.0);
        ::cv::Mat image;
        ::cv::Mat(sum / renders + noise).convertTo(image, CV_8UC3);
        filmed.images.push_back(image);
        filmed.truth.push_back(
            Corners(tracking_test::PlacementHomography(card.size(), kFrame, at(i)), card.size()));
    }
    return filmed;
}

// Still for the first `still` frames, then moving right at `speed` pixels a frame.
Filmed Film(const Scene& scene, int still, int frames, float speed, double exposure, int renders) {
    return Film(
        scene, frames,
        [&](double t) { return speed * static_cast<float>(std::max(0.0, t - still)); }, exposure,
        renders);
}

// Corner errors of a tracker with `settings` over the frames (a frame where the card is not
// found counts as 100 px), and the frames it handled as blurred or torn.
struct Tracked {
    std::vector<double> errors;
    int motionBlurred = 0, torn = 0;
};

Tracked TrackFilmed(const Scene& scene, const std::vector<::cv::Mat>& images,
                    const std::vector<std::array<::cv::Point2f, 4>>& truth,
                    const ImageTargetTracker::Settings& settings) {
    ImageTargetTracker tracker(settings);
    tracker.SetTargets({scene.models[0]});
    Tracked tracked;
    for (size_t f = 0; f < images.size(); ++f) {
        const auto report = tracker.Process(images[f], static_cast<double>(f) / FPS);
        tracked.errors.push_back(
            report.targets.empty() ? 100.0 : CornerError(report.targets[0].corners, truth[f]));
        tracked.motionBlurred += report.motionBlurred;
        tracked.torn += report.torn;
    }
    return tracked;
}

// A card that starts moving sideways after 3 still frames, smeared over about 8 px a frame
// (speed × exposure). The blur step of the templates is chosen on the still frames; without
// templates swept along the motion the moving card is aligned on sharp ones until the next look
// at the blur step, and the corners are off by most of a pixel.
struct SmearCase {
    const char* name;
    float speed;  // pixels a frame
    double exposure;
};

void PrintTo(const SmearCase& smear, std::ostream* out) {
    *out << smear.speed << " px a frame, exposure " << smear.exposure;
}

class SweptTemplates : public ::testing::TestWithParam<SmearCase> {};

TEST_P(SweptTemplates, FollowACardBlurredAlongItsMotionFromItsFirstMovingFrame) {
    const Scene& scene = Scene::Get();
    const SmearCase& smear = GetParam();
    const Filmed filmed = Film(scene, 3, 18, smear.speed, smear.exposure, 15);
    ImageTargetTracker::Settings plain;
    plain.alignment.motionBlur = false;
    const Tracked without = TrackFilmed(scene, filmed.images, filmed.truth, plain);
    const Tracked with = TrackFilmed(scene, filmed.images, filmed.truth, {});
    EXPECT_GE(with.motionBlurred, 12) << "the moving frames are taken as blurred";
    EXPECT_EQ(with.torn, 0);
    // From the first frame whose whole exposure moves.
    const auto worst = [](const std::vector<double>& errors) {
        return *std::max_element(errors.begin() + 4, errors.end());
    };
    EXPECT_LT(worst(with.errors), 0.5);
    EXPECT_GT(worst(without.errors), 0.75) << "the case no longer shows what the sweep is for";
}

INSTANTIATE_TEST_SUITE_P(TrackingCameraLikeFrames, SweptTemplates,
                         ::testing::Values(SmearCase{"SlowAndLongExposed", 8.0f, 1.0},
                                           SmearCase{"Middling", 10.0f, 0.8},
                                           SmearCase{"FastAndShortExposed", 14.0f, 0.6}),
                         [](const ::testing::TestParamInfo<SmearCase>& info) {
                             return std::string(info.param.name);
                         });

// The smoothed corners' mean error over a card moved back and forth by a hand (±60 px every 2 s),
// seen at 10 frames a second in frames of half the size, in those frames' widths, over that in
// the full-size frames.
double HalfSizeErrorRatio(const ImageTargetTracker::Settings& settings) {
    const Scene& scene = Scene::Get();
    constexpr int EVERY = 3;  // of the frames at 30 a second
    const Filmed filmed = Film(
        scene, 20 * EVERY,
        [](double t) {
            return 150.0f + 60.0f * static_cast<float>(std::sin(std::numbers::pi * t / FPS));
        },
        0.0, 1);
    double error[2] = {0.0, 0.0};
    for (int half = 0; half < 2; ++half) {
        ImageTargetTracker tracker(settings);
        tracker.SetTargets({scene.models[0]});
        tracker.SetJitterReduction(true);
        for (size_t f = 0; f < filmed.images.size(); f += EVERY) {
            ::cv::Mat image = filmed.images[f];
            std::array<::cv::Point2f, 4> truth = filmed.truth[f];
            if (half) {
                ::cv::resize(image, image, {kFrame.width / 2, kFrame.height / 2}, 0, 0,
                             ::cv::INTER_AREA);
                for (::cv::Point2f& p : truth) {
                    p = (p + ::cv::Point2f(0.5f, 0.5f)) * 0.5f - ::cv::Point2f(0.5f, 0.5f);
                }
            }
            const auto report = tracker.Process(image, static_cast<double>(f) / FPS);
            error[half] +=
                (report.targets.empty() ? 100.0 : CornerError(report.targets[0].corners, truth)) /
                (half ? 0.5 : 1.0);
        }
    }
    return error[1] / error[0];
}

TEST(TrackingSmoothing, FollowsACardAsCloselyInAFrameOfHalfTheSize) {
    ImageTargetTracker::Settings ownPixels;
    ownPixels.smoothingWidth = 0.0;
    const double before = HalfSizeErrorRatio(ownPixels);
    const double after = HalfSizeErrorRatio({});
    // Smoothed in the small frame's own pixels, the card seems to move at half the speed, and
    // the filter holds it back longer where the hand turns.
    EXPECT_LT(after, 0.95 * before);
}

TEST(TrackingCameraLikeFrames, AlignsATornFrameOnThePartWithMoreOfTheCard) {
    const Scene& scene = Scene::Get();
    // 5 px a frame; the last frame's rows from a little above the card's middle down are those of
    // the frame before (a torn frame: its rows of two moments).
    Filmed filmed = Film(scene, 0, 13, 5.0f, 0.0, 1);
    const size_t last = filmed.images.size() - 1;
    const float top = std::min(filmed.truth[last][0].y, filmed.truth[last][1].y);
    const float bottom = std::max(filmed.truth[last][2].y, filmed.truth[last][3].y);
    const int tear = static_cast<int>(top + 0.4f * (bottom - top));
    filmed.images[last - 1]
        .rowRange(tear, kFrame.height)
        .copyTo(filmed.images[last].rowRange(tear, kFrame.height));
    // Most of the card shows it where it was a frame before.
    filmed.truth[last] = filmed.truth[last - 1];
    ImageTargetTracker::Settings whole;
    whole.alignment.tornFrames = false;
    const Tracked without = TrackFilmed(scene, filmed.images, filmed.truth, whole);
    const Tracked with = TrackFilmed(scene, filmed.images, filmed.truth, {});
    EXPECT_EQ(with.torn, 1);
    EXPECT_LT(with.errors[last], 0.6);
    EXPECT_GT(without.errors[last], 1.5) << "aligned whole, the card bends between its parts";
    for (size_t f = 0; f < last; ++f) {
        EXPECT_LT(with.errors[f], 0.6) << "frame " << f;
    }
}

// The still end of the bench's framed print behind glass (tracking_test::FramedPrintWindow), a
// window reflected on the glass over the card's left part. Tracked once from a still start and
// once after soft frames, as a card moving fast or out of focus gives, which leave the tracker
// holding a softer blur step than the sharp frame calls for: both must come out where the card is.
TEST(TrackingAStillCard, ComesOutTheSameAfterSoftFramesAsFromAStillStart) {
    const tracking_test::FramedPrintFrame framed = tracking_test::FramedPrintWindow();
    ASSERT_FALSE(framed.grey.empty());
    const ::cv::Mat& frame = framed.grey;
    const std::array<::cv::Point2f, 4>& truth = framed.corners;
    const auto model =
        std::make_shared<const TargetModel>(tracking_test::ShippedCardTargets()[0], "target-0");
    ::cv::Mat soft;
    ::cv::GaussianBlur(frame, soft, {0, 0}, 1.2);
    auto track = [&](int softFrames) {
        ImageTargetTracker tracker;
        tracker.SetTargets({model});
        int f = 0;
        for (; f < softFrames; ++f) {
            tracker.Process(soft, f / FPS);
        }
        ImageTargetTracker::Report report;
        for (int still = 0; still < 24; ++still, ++f) {
            report = tracker.Process(frame, f / FPS);
        }
        EXPECT_EQ(report.targets.size(), 1u);
        return report.targets.empty() ? std::array<::cv::Point2f, 4>{} : report.targets[0].corners;
    };
    const std::array<::cv::Point2f, 4> fromStill = track(0);
    const std::array<::cv::Point2f, 4> afterSoft = track(24);
    EXPECT_LT(CornerError(fromStill, truth), 0.5);
    EXPECT_LT(CornerError(afterSoft, truth), 0.5) << "held at the soft frames' blur step";
    EXPECT_LT(CornerError(afterSoft, fromStill), 0.1);
}

// The shipped T. rex card's picture and the target the app loads for it.
struct ShippedTrex {
    ::cv::Mat card;
    std::shared_ptr<const TargetModel> model;
};

ShippedTrex LoadShippedTrex() {
    return {
        ::cv::imread(tracking_test::ShippedCardsFolder() + "/trex_card.png", ::cv::IMREAD_COLOR),
        std::make_shared<const TargetModel>(tracking_test::ShippedCardTargets()[0], "target-0")};
}

// The shipped T. rex card brought slowly closer (from 210 to 258 px wide over 48 frames, a little
// soft and noisy, as a hand brings a phone nearer): the tracker must go over to the finer sparse
// level as the card grows, so that its last frames come out as closely as from a fresh start on
// them, not held on a level whose pixels have become larger than the frame's.
TEST(TrackingACardComingCloser, EndsAsCloselyAsAFreshStartOnTheSameFrames) {
    const ShippedTrex trex = LoadShippedTrex();
    ASSERT_FALSE(trex.card.empty());
    const ::cv::Mat& card = trex.card;
    const auto& model = trex.model;
    const ::cv::Mat desk = tracking_test::MakeDesk(6);
    constexpr int FRAMES = 48, LAST = 16;
    std::vector<::cv::Mat> frames;
    std::vector<std::array<::cv::Point2f, 4>> truth;
    for (int f = 0; f < FRAMES; ++f) {
        const Placement placement{{320, 240}, 210.0f + 48.0f * f / (FRAMES - 1), 0, 12, 8};
        const ::cv::Matx33d h = tracking_test::PlacementHomography(card.size(), kFrame, placement);
        frames.push_back(tracking_test::Render(
            desk, {{&card, h}}, {2.0, 0.7, 1.0, 0.0, static_cast<uint64_t>(f + 1), {}}));
        truth.push_back(Corners(h, card.size()));
    }
    // The median corner error over the last frames, tracked from frame `from` on.
    auto lastFrames = [&](int from, const ImageTargetTracker::Settings& settings) {
        ImageTargetTracker tracker(settings);
        tracker.SetTargets({model});
        std::vector<double> errors;
        for (int f = from; f < FRAMES; ++f) {
            const ImageTargetTracker::Report report = tracker.Process(frames[f], f / FPS);
            if (f >= FRAMES - LAST) {
                errors.push_back(report.targets.empty()
                                     ? 1e9
                                     : CornerError(report.targets[0].corners, truth[f]));
            }
        }
        std::nth_element(errors.begin(), errors.begin() + LAST / 2, errors.end());
        return errors[LAST / 2];
    };
    ImageTargetTracker::Settings held;
    held.alignment.steadyFinerLevel = false;
    const double fresh = lastFrames(FRAMES - LAST, {});
    EXPECT_LT(lastFrames(0, {}), fresh * 1.08);
    EXPECT_GT(lastFrames(0, held), fresh * 1.08)
        << "held on the coarser level, it ends further off";
}

// The bench's partly covered card: the shipped T. rex card held still, a grey sheet over a quarter
// of it sliding across. Its first frames are pulled aside by the sheet; there the parts' means
// differ by the veil's level in the frame's grey levels (the frame is sharper than the template)
// but make only a small share of what the sheet leaves in the residuals: the sheet is no veil, and
// taking it for one pulls the card further aside.
TEST(TrackingAPartlyCoveredCard, DoesNotTakeTheCoverForAVeil) {
    const ShippedTrex trex = LoadShippedTrex();
    ASSERT_FALSE(trex.card.empty());
    const ::cv::Mat& card = trex.card;
    const auto& model = trex.model;
    const ::cv::Mat desk = tracking_test::MakeDesk(9);
    const ::cv::Matx33d h = tracking_test::PlacementHomography(
        card.size(), kFrame, Placement{{320, 240}, 300, 0, 10, 0});
    const std::array<::cv::Point2f, 4> truth = Corners(h, card.size());
    // The largest corner error over the first frames.
    auto worst = [&](const ImageTargetTracker::Settings& settings) {
        ImageTargetTracker tracker(settings);
        tracker.SetTargets({model});
        double error = 0.0;
        for (int f = 0; f < 4; ++f) {
            tracking_test::Look look{2.0, 0.0, 1.0, 0.0, static_cast<uint64_t>(f) * 7 + 31, {}};
            look.occluder = ::cv::Rect(150 + 4 * f, 170, 80, 140);
            const ImageTargetTracker::Report report =
                tracker.Process(tracking_test::Render(desk, {{&card, h}}, look), f / FPS);
            error = std::max(error, report.targets.empty()
                                        ? 1e9
                                        : CornerError(report.targets[0].corners, truth));
        }
        return error;
    };
    ImageTargetTracker::Settings anyShare;
    anyShare.alignment.robust.veilShare = 0.0;
    const double kept = worst({});
    EXPECT_LT(kept, 1.7);
    EXPECT_GT(worst(anyShare), kept + 0.15) << "the sheet taken for a veil pulls the card further";
}

}  // namespace
