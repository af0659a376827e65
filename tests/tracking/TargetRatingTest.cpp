#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/SyntheticScene.h"
#include "support/TempFolder.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/targets/TargetBuilder.h"
#include "tracking/cv/targets/TargetRating.h"
#include "tracking/cv/targets/TrackerDataFile.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"

namespace {

namespace fs = std::filesystem;
using tracking::cv::TargetRating;

// [SECTION] card images

::cv::Mat ShippedCard() {
    const ::cv::Mat card =
        ::cv::imread(std::string(MORVANTA_ASSETS_DIR) + "/cards/trex_card.png", ::cv::IMREAD_COLOR);
    if (card.empty()) {
        throw std::runtime_error("the shipped card trex_card.png cannot be read");
    }
    ::cv::Mat small;
    ::cv::resize(card, small, {640, card.rows * 640 / card.cols}, 0, 0, ::cv::INTER_AREA);
    return small;
}

double GreySpread(const ::cv::Mat& image) {
    ::cv::Mat grey;
    ::cv::cvtColor(image, grey, ::cv::COLOR_BGR2GRAY);
    ::cv::Scalar mean, deviation;
    ::cv::meanStdDev(grey, mean, deviation);
    return deviation[0];
}

// The shipped card printed dim and soft: blurred (sigma 2) and its contrast squeezed until its
// grey values spread about 15 levels, as a faded print under poor light.
::cv::Mat DimAndSoft() {
    ::cv::Mat soft;
    ::cv::GaussianBlur(ShippedCard(), soft, {0, 0}, 2.0);
    const double squeeze = 15.0 / GreySpread(soft);
    ::cv::Mat dim;
    soft.convertTo(dim, -1, squeeze, 110.0 * (1.0 - squeeze));
    return dim;
}

::cv::Mat Flat() {
    return ::cv::Mat(280, 400, CV_8UC3, ::cv::Scalar(200, 200, 200));
}

// Grey noise, one value a pixel: nothing in it a camera can see from a little way off.
::cv::Mat NoiseOnly() {
    ::cv::Mat noise(280, 400, CV_8UC1);
    ::cv::RNG rng(5);
    rng.fill(noise, ::cv::RNG::UNIFORM, 0, 256);
    ::cv::Mat bgr;
    ::cv::cvtColor(noise, bgr, ::cv::COLOR_GRAY2BGR);
    return bgr;
}

// One piece of the shipped card repeated 5 x 5 times.
::cv::Mat RepeatedTile() {
    const ::cv::Mat tile = ShippedCard()(::cv::Rect(200, 150, 80, 56)).clone();
    ::cv::Mat tiled;
    ::cv::repeat(tile, 5, 5, tiled);
    return tiled;
}

// [SECTION] the tool

struct ToolRun {
    int code = -1;
    std::string err;
};

ToolRun Build(const tracking_test::TempFolder& folder, const ::cv::Mat& image,
              const std::string& out) {
    const std::string path = folder.File("card.png");
    if (!::cv::imwrite(path, image)) {
        throw std::runtime_error("cannot write " + path);
    }
    const std::string command = std::string("timeout 60 '") + MORVANTA_TARGET_TOOL + "' build '" +
                                path + "' --name card --width-mm 100 -o '" + out +
                                "' >/dev/null 2>'" + folder.File("err") + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(folder.File("err"));
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

// [SECTION] accepted: a dim, soft print the tracker still follows

TEST(TargetRating, ADimSoftCardIsAcceptedAndThenTrackedOnTheVirtualCamera) {
    const ::cv::Mat dim = DimAndSoft();
    ASSERT_NEAR(GreySpread(dim), 15.0, 1.0);
    tracking_test::TempFolder folder;
    const std::string data = folder.File("dim.mtd");
    const ToolRun build = Build(folder, dim, data);
    ASSERT_EQ(build.code, 0) << build.err;

    tracking::cv::TrackerData read;
    std::string error;
    ASSERT_TRUE(tracking::cv::TrackerDataFile::Read(data, read, error)) << error;
    tracking::cv::VirtualCameraOptions options;
    options.cardImages = {{"card", dim}};
    options.motion = tracking::cv::VirtualMotion::Held;
    options.frameCount = 90;
    tracking::cv::VirtualCameraSource camera(options);
    ASSERT_TRUE(camera.Open(error)) << error;
    tracking::cv::ImageTargetTracker tracker;
    tracker.SetTargets({std::make_shared<const tracking::cv::TargetModel>(read, "card")});
    tracker.SetOption(tracking::TrackingOption::MultiTarget);
    tracker.SetJitterReduction(true);
    int inView = 0, within = 0;
    tracking::cv::CameraFrame frame;
    while (camera.Read(frame)) {
        tracker.SetIntrinsics(camera.Intrinsics());
        const auto report = tracker.Process(frame.image, frame.seconds);
        if (frame.truth.empty() || !frame.truth[0].visible) {
            continue;
        }
        ++inView;
        if (!report.targets.empty() &&
            tracking_test::CornerError(report.targets[0].corners, frame.truth[0].corners) <= 3.0) {
            ++within;
        }
    }
    ASSERT_GT(inView, 60);
    EXPECT_GE(within, inView * 9 / 10) << within << " of " << inView << " frames within 3 px";
}

// [SECTION] refused: what the tracker cannot use, with the reason in plain words

struct RefusedCase {
    const char* name;
    std::function<::cv::Mat()> make;
    const char* reason;  // a part of the refusal's sentence
};

const RefusedCase kRefused[] = {
    {"Flat", Flat,
     "rating 0/5: the image is flat (grey spread 0.0): there is nothing to find it by"},
    {"NoiseOnly", NoiseOnly,
     "it is not found in a soft picture (blur of 2 pixels): it needs coarser detail"},
    {"RepeatedTile", RepeatedTile,
     "parts of it look alike (a repeated pattern: 99% of its corners have a twin elsewhere)"},
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class TargetRatingRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TargetRatingRefused, BuildWritesNothingAndSaysWhy) {
    const RefusedCase& c = GetParam();
    tracking_test::TempFolder folder;
    const std::string out = folder.File("card.mtd");
    const ToolRun build = Build(folder, c.make(), out);
    EXPECT_EQ(build.code, 1) << build.err;
    EXPECT_NE(build.err.find("cannot be tracked, so no tracker data is written (rating "),
              std::string::npos)
        << build.err;
    EXPECT_NE(build.err.find(c.reason), std::string::npos) << build.err;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Images, TargetRatingRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the rating tells the truth: it orders cards as the tracker's success on them does

// Share of frames the card is found in within 3 px, measured apart from the rating: drawn by the
// tests' own renderer on another desk, each condition a stretch of frames started from scratch,
// the card drifting and turning (far, near, tilted, turned, soft, noisy, dim, partly covered).
double MeasuredSuccess(const ::cv::Mat& card) {
    tracking::cv::TrackerData data;
    std::string error;
    if (!tracking::cv::TargetBuilder::Build(card, "card", 100.0f, data, error)) {
        return 0.0;
    }
    struct Condition {
        float width, tilt, turn;
        double blur, noise, gain;
        bool covered;
    };
    static const Condition kConditions[] = {
        {230, 10, 5, 0.7, 2, 1.0, false},  {140, 0, 0, 0.7, 2, 1.0, false},
        {560, 0, 0, 0.7, 2, 1.0, false},   {300, 48, 0, 0.7, 2, 1.0, false},
        {230, 0, 95, 0.7, 2, 1.0, false},  {260, 0, 0, 2.1, 2, 1.0, false},
        {230, 0, -10, 0.7, 8, 1.0, false}, {230, 0, 15, 0.7, 4, 0.35, false},
        {290, 0, 0, 0.7, 2, 1.0, true},
    };
    constexpr int FRAMES = 8;
    tracking::cv::ImageTargetTracker tracker;
    tracker.SetTargets({std::make_shared<const tracking::cv::TargetModel>(data, "card")});
    tracker.SetOption(tracking::TrackingOption::MultiTarget);
    const ::cv::Mat desk = tracking_test::MakeDesk(12);
    int within = 0, frames = 0;
    for (const Condition& c : kConditions) {
        tracker.Reset();
        for (int k = 0; k < FRAMES; ++k, ++frames) {
            const tracking_test::Placement at{
                {310.0f + 3.0f * k, 250.0f - 2.0f * k}, c.width, c.turn + 0.5f * k, c.tilt, 0};
            const ::cv::Matx33d h = tracking_test::PlacementHomography(card.size(), {640, 480}, at);
            const auto truth = tracking_test::Corners(h, card.size());
            tracking_test::Look look{c.noise, c.blur, c.gain, 0.0, static_cast<uint64_t>(frames),
                                     {}};
            if (c.covered) {
                // A hand over the card's lower right quarter.
                const ::cv::Point2f centre = (truth[0] + truth[2]) * 0.5f;
                look.occluder =
                    ::cv::Rect(::cv::Point(centre), ::cv::Point(truth[2]) + ::cv::Point(20, 20));
            }
            const ::cv::Mat frame = tracking_test::Render(desk, {{&card, h}}, look);
            const auto report = tracker.Process(frame, k / 30.0);
            if (!report.targets.empty() && !report.targets[0].held) {
                const auto corners =
                    tracking_test::Corners(report.targets[0].homography *
                                               tracking_test::CardToReference(card.size(), data),
                                           card.size());
                within += tracking_test::CornerError(corners, truth) <= 3.0;
            }
        }
    }
    return static_cast<double>(within) / frames;
}

// Six cards rated and measured, about 4 s: the order is only shown with good, middling and
// useless cards together.
TEST(TargetRating, OrdersCardsAsTheTrackerSucceedsOnThem) {
    struct Rated {
        const char* name;
        ::cv::Mat image;
        int score = 0;
        double success = 0.0;
    };
    std::vector<Rated> cards = {
        {"shipped card", ShippedCard()},   {"drawn card", tracking_test::MakeCard(61, {500, 350})},
        {"dim and soft", DimAndSoft()},    {"noise only", NoiseOnly()},
        {"repeated tile", RepeatedTile()}, {"flat", Flat()}};
    for (Rated& card : cards) {
        card.score = TargetRating::Rate(card.image).score;
        card.success = MeasuredSuccess(card.image);
    }
    std::string table;
    for (const Rated& card : cards) {
        table += std::string(card.name) + ": rating " + std::to_string(card.score) +
                 ", tracked in " + std::to_string(static_cast<int>(card.success * 100)) + "%\n";
    }
    // A higher rating never goes with clearly less success, and the ends are told apart.
    for (const Rated& a : cards) {
        for (const Rated& b : cards) {
            if (a.score > b.score) {
                EXPECT_GE(a.success, b.success - 0.05) << a.name << " above " << b.name << "\n"
                                                       << table;
            }
        }
    }
    EXPECT_GE(cards[0].score, 4) << table;
    EXPECT_GT(cards[0].success, 0.9) << table;
    EXPECT_EQ(cards[5].score, 0) << table;
    EXPECT_EQ(cards[5].success, 0.0) << table;
}

}  // namespace
