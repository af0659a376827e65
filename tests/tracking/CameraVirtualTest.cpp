// The virtual camera: its frames show the cards where its ground truth says they are, it repeats
// itself for a seed, and it knows when a card is out of sight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/cv/camera/VirtualCameraSource.h"

namespace tracking::cv {
namespace {

const std::string CARDS_DIR = std::string(MORVANTA_ASSETS_DIR) + "/cards";

// A clean picture (no noise, blur or light change) so that only geometry can make a difference.
VirtualCameraOptions CleanOptions(VirtualMotion motion, std::vector<std::string> cards) {
    VirtualCameraOptions o;
    o.frameSize = {320, 240};
    o.cardDirectory = CARDS_DIR;
    o.cards = std::move(cards);
    o.motion = motion;
    o.noise = 0.0;
    o.blur = 0.0;
    o.light = 0.0;
    return o;
}

// Mean absolute grey difference between the card image and the frame warped back into card
// space through `corners`, over the inner part of the card (away from the anti-aliased rim).
double CardError(const ::cv::Mat& frame, const ::cv::Mat& card,
                 const std::array<::cv::Point2f, 4>& corners) {
    // Compare at about the size the card has in the frame, so that neither side is magnified.
    const double seen =
        std::sqrt(::cv::contourArea(std::vector<::cv::Point2f>(corners.begin(), corners.end())) *
                  card.cols / card.rows);
    const int width = std::clamp(static_cast<int>(seen), 60, 200);
    const ::cv::Size small(width, width * card.rows / card.cols);
    const float w = static_cast<float>(card.cols), h = static_cast<float>(card.rows);
    const std::array<::cv::Point2f, 4> cardCorners = {::cv::Point2f(0, 0), ::cv::Point2f(w, 0),
                                                      ::cv::Point2f(w, h), ::cv::Point2f(0, h)};
    const ::cv::Matx33d cardToFrame =
        ::cv::getPerspectiveTransform(cardCorners.data(), corners.data());
    // Pixel centres at integers: pixel x of the reduced card is at (x + 0.5) * s - 0.5 of the card.
    const double sx = card.cols / double(small.width), sy = card.rows / double(small.height);
    const ::cv::Matx33d smallToCard(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
    const ::cv::Mat toFrame(cardToFrame * smallToCard);
    ::cv::Mat back, reference, a, b;
    ::cv::warpPerspective(frame, back, toFrame, small, ::cv::INTER_LINEAR | ::cv::WARP_INVERSE_MAP);
    ::cv::resize(card, reference, small, 0, 0, ::cv::INTER_AREA);
    ::cv::cvtColor(back, a, ::cv::COLOR_BGR2GRAY);
    ::cv::cvtColor(reference, b, ::cv::COLOR_BGR2GRAY);
    // A card seen small is blurred by sampling; compare both at the same softness.
    ::cv::GaussianBlur(a, a, {5, 5}, 1.2);
    ::cv::GaussianBlur(b, b, {5, 5}, 1.2);
    const int rim = small.width / 20 + 2;
    const ::cv::Rect inner(rim, rim, small.width - 2 * rim, small.height - 2 * rim);
    ::cv::Mat diff;
    ::cv::absdiff(a(inner), b(inner), diff);
    return ::cv::mean(diff)[0];
}

std::array<::cv::Point2f, 4> Shifted(std::array<::cv::Point2f, 4> c, ::cv::Point2f by) {
    for (::cv::Point2f& p : c) {
        p += by;
    }
    return c;
}

// [SECTION] ground truth along every motion path

struct TruthCase {
    const char* name;
    VirtualMotion motion;
    double seconds;
    float zoom;
};

void PrintTo(const TruthCase& c, std::ostream* os) {
    *os << c.name << " at " << c.seconds << " s, zoom " << c.zoom;
}

class VirtualTruthTest : public ::testing::TestWithParam<TruthCase> {};

TEST_P(VirtualTruthTest, TrueCornersMapTheCardOntoTheFrame) {
    const TruthCase& c = GetParam();
    VirtualCameraOptions o = CleanOptions(c.motion, {"trex"});
    o.fps = 10.0;  // fewer frames to reach a moment
    VirtualCameraSource camera(o);
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    ASSERT_TRUE(camera.SetZoom(c.zoom));
    const int64_t index = std::llround(c.seconds * o.fps);
    CameraFrame frame;
    for (int64_t i = 0; i <= index; ++i) {
        ASSERT_TRUE(camera.Read(frame));
    }
    ASSERT_EQ(frame.index, index);
    ASSERT_EQ(frame.truth.size(), 1u);
    const GroundTruth& truth = frame.truth[0];
    EXPECT_EQ(truth.target, "trex");
    EXPECT_TRUE(truth.visible);
    const ::cv::Mat& card = camera.Cards()[0].image;
    const double exact = CardError(frame.image, card, truth.corners);
    // Measured: 1 to 2.3 grey levels of resampling difference at the true corners; moving them
    // half a pixel in any direction at least doubles it (a truth off by a quarter pixel would
    // not pass), and a 2.5 px error is far off.
    EXPECT_LT(exact, 3.0);
    for (const ::cv::Point2f by : {::cv::Point2f(0.5f, 0), ::cv::Point2f(-0.5f, 0),
                                   ::cv::Point2f(0, 0.5f), ::cv::Point2f(0, -0.5f)}) {
        EXPECT_GT(CardError(frame.image, card, Shifted(truth.corners, by)), 1.5 * exact)
            << "shifted by " << by;
    }
    EXPECT_GT(CardError(frame.image, card, Shifted(truth.corners, {2.0f, -1.5f})), 4.0 * exact);
}

const TruthCase TRUTH_CASES[] = {
    {"Static", VirtualMotion::Static, 0.0, 1.0f},
    {"SlowPan", VirtualMotion::SlowPan, 2.5, 1.0f},
    {"Rotate", VirtualMotion::Rotate, 3.0, 1.0f},
    {"TiltSteep", VirtualMotion::Tilt, 3.0, 1.0f},
    {"ScaleSmall", VirtualMotion::Scale, 0.0, 1.0f},
    {"ScaleLarge", VirtualMotion::Scale, 3.5, 1.0f},
    {"Tour", VirtualMotion::Tour, 4.0, 1.0f},
    {"Held", VirtualMotion::Held, 2.0, 1.0f},
    {"StaticZoomed", VirtualMotion::Static, 0.0, 1.8f},
};

INSTANTIATE_TEST_SUITE_P(Paths, VirtualTruthTest, ::testing::ValuesIn(TRUTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualCameraTest, ScalePathGoesFromAFifthOfTheFrameToFillingIt) {
    VirtualCameraSource camera(CleanOptions(VirtualMotion::Scale, {"trex"}));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    auto width = [&](double seconds) {
        const auto c = camera.TruthAt(seconds)[0].corners;
        return 0.5 * (::cv::norm(c[1] - c[0]) + ::cv::norm(c[2] - c[3]));
    };
    EXPECT_NEAR(width(0.0), 0.2 * 320, 3.0);
    EXPECT_NEAR(width(4.0), 320, 6.0);
}

TEST(VirtualCameraTest, TiltPathReachesSixtyDegrees) {
    VirtualCameraSource camera(CleanOptions(VirtualMotion::Tilt, {"trex"}));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    // Foreshortening: the projected area shrinks to about cos(60 deg) of the facing area.
    auto area = [&](double seconds) {
        const auto c = camera.TruthAt(seconds)[0].corners;
        return ::cv::contourArea(std::vector<::cv::Point2f>(c.begin(), c.end()));
    };
    const double facing = area(0.0);
    double smallest = facing;
    for (double t = 0.0; t <= 6.0; t += 0.1) {
        smallest = std::min(smallest, area(t));
    }
    EXPECT_LT(smallest / facing, 0.62);
    EXPECT_GT(smallest / facing, 0.38);
}

// Held at a slant over the table: each card's far edge is its top one, shorter than its near
// edge, foreshortened as a 50 degree slant does, both cards in the frame all the time; side by
// side in a landscape picture, one above the other in a portrait one (the phone upright), where
// the picture is the landscape one turned: the same lens, its size swapped.
class HeldPathTest : public ::testing::TestWithParam<bool> {};

TEST_P(HeldPathTest, LooksAtBothCardsAtASlantFromTheirLowerEdge) {
    const bool upright = GetParam();
    VirtualCameraSource camera(CleanOptions(VirtualMotion::Held, {"trex", "spinosaurus"}));
    const double landscapeFocal = camera.Intrinsics().fx;
    camera.SetUpright(upright);
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    const ::cv::Size size = camera.FrameSize();
    EXPECT_EQ(size, upright ? ::cv::Size(240, 320) : ::cv::Size(320, 240));
    EXPECT_NEAR(camera.Intrinsics().fx, landscapeFocal, 1e-6);
    EXPECT_NEAR(camera.Intrinsics().cx, 0.5 * (size.width - 1), 1e-9);
    CameraFrame f;
    ASSERT_TRUE(camera.Read(f));
    EXPECT_EQ(f.image.size(), size);
    for (double t = 0.0; t <= 10.0; t += 0.5) {
        std::vector<::cv::Point2f> centres;
        for (const GroundTruth& g : camera.TruthAt(t)) {
            SCOPED_TRACE(::testing::Message() << g.target << " at " << t << " s");
            EXPECT_TRUE(g.visible);
            const auto& c = g.corners;  // top-left, top-right, bottom-right, bottom-left
            if (upright) {  // whole cards (side by side, their outer corners reach the edges)
                for (const ::cv::Point2f& p : c) {
                    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height);
                }
            }
            const double top = ::cv::norm(c[1] - c[0]);
            const double bottom = ::cv::norm(c[2] - c[3]);
            const double height = 0.5 * (::cv::norm(c[3] - c[0]) + ::cv::norm(c[2] - c[1]));
            EXPECT_LT(top, 0.95 * bottom) << "the far edge is the top one";
            // Facing the camera the card is 0.7 as high as wide; at 50 degrees about 0.45.
            EXPECT_LT(height / bottom, 0.55);
            EXPECT_GT(height / bottom, 0.3);
            centres.push_back(0.25f * (c[0] + c[1] + c[2] + c[3]));
        }
        ASSERT_EQ(centres.size(), 2u);
        const ::cv::Point2f step = centres[1] - centres[0];
        if (upright) {
            EXPECT_GT(step.y, 0.3f * size.height) << "the second card below the first";
            EXPECT_LT(std::abs(step.x), 0.1f * size.width);
        } else {
            EXPECT_GT(step.x, 0.3f * size.width) << "the second card right of the first";
            EXPECT_LT(std::abs(step.y), 0.1f * size.height);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HeldPathTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Upright" : "Turned"; });

// Turned while open, the camera delivers pictures of the new shape from the next frame on.
TEST(VirtualCameraTest, TurningTheOpenCameraTurnsItsNextPicture) {
    VirtualCameraSource camera(CleanOptions(VirtualMotion::Held, {"trex", "spinosaurus"}));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    CameraFrame f;
    ASSERT_TRUE(camera.Read(f));
    EXPECT_EQ(f.image.size(), ::cv::Size(320, 240));
    camera.SetUpright(true);
    ASSERT_TRUE(camera.Read(f));
    EXPECT_EQ(f.image.size(), ::cv::Size(240, 320));
    for (const GroundTruth& g : f.truth) {
        EXPECT_TRUE(g.visible) << g.target;
    }
    camera.SetUpright(true);  // already upright: nothing changes
    EXPECT_EQ(camera.FrameSize(), ::cv::Size(240, 320));
    camera.SetUpright(false);
    ASSERT_TRUE(camera.Read(f));
    EXPECT_EQ(f.image.size(), ::cv::Size(320, 240));
}

// [SECTION] visibility

TEST(VirtualCameraTest, ACardThatLeavesTheFrameIsNotVisibleAndComesBack) {
    VirtualCameraSource camera(
        CleanOptions(VirtualMotion::LeaveAndReturn, {"trex", "spinosaurus"}));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    for (const GroundTruth& g : camera.TruthAt(0.5)) {
        EXPECT_TRUE(g.visible) << g.target;
    }
    for (const GroundTruth& g : camera.TruthAt(3.75)) {
        EXPECT_FALSE(g.visible) << g.target;
        // Still told where it is: entirely beside the frame.
        const bool left = g.corners[0].x < 0 && g.corners[1].x < 0 && g.corners[2].x < 0;
        const bool right = g.corners[0].x > 320 && g.corners[1].x > 320 && g.corners[3].x > 320;
        EXPECT_TRUE(left || right) << g.target;
    }
    for (const GroundTruth& g : camera.TruthAt(6.5)) {
        EXPECT_TRUE(g.visible) << g.target;
    }
}

TEST(VirtualCameraTest, TheFingerHidesACardWhileItCoversIt) {
    VirtualCameraOptions o = CleanOptions(VirtualMotion::Static, {"trex"});
    o.visibleFraction = 0.95;
    VirtualCameraSource without(o);
    o.occlusion = true;
    VirtualCameraSource with(o);
    std::string error;
    ASSERT_TRUE(without.Open(error)) << error;
    ASSERT_TRUE(with.Open(error)) << error;
    int hiddenWith = 0, hiddenWithout = 0;
    for (double t = 0.0; t < 5.0; t += 0.1) {
        hiddenWith += with.TruthAt(t)[0].visible ? 0 : 1;
        hiddenWithout += without.TruthAt(t)[0].visible ? 0 : 1;
    }
    EXPECT_EQ(hiddenWithout, 0);
    EXPECT_GT(hiddenWith, 3);   // the finger crosses the card once per 5 s cycle
    EXPECT_LT(hiddenWith, 40);  // and is elsewhere most of the time
}

// [SECTION] repeatability, timing and the end

TEST(VirtualCameraTest, SameSeedSameFramesOtherSeedOtherFrames) {
    VirtualCameraOptions o;
    o.frameSize = {160, 120};
    o.cardDirectory = CARDS_DIR;
    o.occlusion = true;
    auto frames = [&](uint64_t seed) {
        o.seed = seed;
        VirtualCameraSource camera(o);
        std::string error;
        EXPECT_TRUE(camera.Open(error)) << error;
        std::vector<::cv::Mat> out;
        CameraFrame f;
        for (int i = 0; i < 3 && camera.Read(f); ++i) {
            out.push_back(f.image.clone());
        }
        return out;
    };
    const auto a = frames(7), b = frames(7), c = frames(8);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(c.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(::cv::norm(a[i], b[i], ::cv::NORM_INF), 0.0) << "frame " << i;
        EXPECT_GT(::cv::norm(a[i], c[i], ::cv::NORM_L1), 0.0) << "frame " << i;
    }
}

TEST(VirtualCameraTest, FramesCountUpAndEndAfterTheFrameCount) {
    VirtualCameraOptions o = CleanOptions(VirtualMotion::SlowPan, {"spinosaurus"});
    o.frameSize = {160, 120};
    o.frameCount = 3;
    o.fps = 20.0;
    VirtualCameraSource camera(o);
    EXPECT_FALSE(camera.Endless()) << "it ends after its frame count";
    o.frameCount = 0;
    EXPECT_TRUE(VirtualCameraSource(o).Endless()) << "without a frame count it never ends";
    CameraFrame f;
    EXPECT_FALSE(camera.Read(f)) << "reading before Open";
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(camera.Read(f));
        EXPECT_EQ(f.index, i);
        EXPECT_DOUBLE_EQ(f.seconds, i / 20.0);
        EXPECT_EQ(f.image.size(), ::cv::Size(160, 120));
        EXPECT_EQ(f.image.type(), CV_8UC3);
    }
    EXPECT_FALSE(camera.Read(f));
    // Opening again starts over.
    ASSERT_TRUE(camera.Open(error)) << error;
    ASSERT_TRUE(camera.Read(f));
    EXPECT_EQ(f.index, 0);
}

TEST(VirtualCameraTest, NoiseBlurAndLightChangeThePicture) {
    VirtualCameraOptions o = CleanOptions(VirtualMotion::Rotate, {"trex"});
    VirtualCameraSource clean(o);
    o.noise = 3.0;
    o.blur = 1.0;
    o.light = 1.0;
    VirtualCameraSource rough(o);
    std::string error;
    ASSERT_TRUE(clean.Open(error)) << error;
    ASSERT_TRUE(rough.Open(error)) << error;
    CameraFrame a, b;
    ASSERT_TRUE(clean.Read(a));
    ASSERT_TRUE(rough.Read(b));
    // Same truth: the effects do not move the card.
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(a.truth[0].corners[c].x, b.truth[0].corners[c].x, 1e-3);
        EXPECT_NEAR(a.truth[0].corners[c].y, b.truth[0].corners[c].y, 1e-3);
    }
    ::cv::Mat diff;
    ::cv::absdiff(a.image, b.image, diff);
    EXPECT_GT(::cv::mean(diff)[0], 1.5);
}

// [SECTION] intrinsics, zoom and errors

TEST(VirtualCameraTest, IntrinsicsFollowTheFieldOfViewAndTheZoom) {
    VirtualCameraSource camera(CleanOptions(VirtualMotion::Static, {"trex"}));
    const double fx = 160.0 / std::tan(30.0 * CV_PI / 180.0);
    EXPECT_NEAR(camera.Intrinsics().fx, fx, 1e-9);
    EXPECT_NEAR(camera.Intrinsics().cx, 159.5, 1e-9);
    EXPECT_NEAR(camera.Intrinsics().cy, 119.5, 1e-9);
    EXPECT_FLOAT_EQ(camera.MaxZoom(), 4.0f);
    EXPECT_TRUE(camera.SetZoom(2.0f));
    EXPECT_NEAR(camera.Intrinsics().fx, 2 * fx, 1e-9);
    EXPECT_TRUE(camera.SetZoom(9.0f));
    EXPECT_FLOAT_EQ(camera.Zoom(), 4.0f);
    EXPECT_TRUE(camera.SetZoom(0.25f));
    EXPECT_FLOAT_EQ(camera.Zoom(), 1.0f);
    EXPECT_FALSE(camera.SetZoom(std::nanf("")));
    EXPECT_FLOAT_EQ(camera.Zoom(), 1.0f);
}

TEST(VirtualCameraTest, ZoomEnlargesTheCardAboutTheCentre) {
    VirtualCameraSource camera(CleanOptions(VirtualMotion::Static, {"trex"}));
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    const auto plain = camera.TruthAt(0.0)[0].corners;
    camera.SetZoom(2.0f);
    const auto zoomed = camera.TruthAt(0.0)[0].corners;
    const ::cv::Point2f centre(159.5f, 119.5f);
    for (int c = 0; c < 4; ++c) {
        const ::cv::Point2f expected = centre + 2.0f * (plain[c] - centre);
        EXPECT_NEAR(zoomed[c].x, expected.x, 1e-2);
        EXPECT_NEAR(zoomed[c].y, expected.y, 1e-2);
    }
}

struct BadOptionsCase {
    const char* name;
    void (*change)(VirtualCameraOptions&);
    const char* expected;  // part of the error
};

void PrintTo(const BadOptionsCase& c, std::ostream* os) {
    *os << c.name;
}

const BadOptionsCase BAD_OPTIONS[] = {
    {"MissingCardFolder", [](VirtualCameraOptions& o) { o.cardDirectory = "/nonexistent/cards"; },
     "/nonexistent/cards/trex_card.png"},
    {"UnknownCard",
     [](VirtualCameraOptions& o) {
         o.cards = {"trex", "stegosaurus"};
     },
     "stegosaurus_card.png"},
    {"CardTwice",
     [](VirtualCameraOptions& o) {
         o.cards = {"trex", "trex"};
     },
     "named twice"},
    {"NoCards", [](VirtualCameraOptions& o) { o.cards.clear(); }, "no cards"},
    {"TinyFrame",
     [](VirtualCameraOptions& o) {
         o.frameSize = {0, 0};
     },
     "frame size of 0x0"},
    {"NoFrameRate", [](VirtualCameraOptions& o) { o.fps = 0.0; }, "frame rate"},
    // Refused from its header, never decoded (20000x20000 pixels would take 1.6 GB).
    {"HugeCardImage",
     [](VirtualCameraOptions& o) {
         o.cardDirectory = std::string(MORVANTA_TEST_DATA_DIR) + "/malformed/cards";
     },
     "trex_card.png is 20000x20000 pixels, larger than the 8192 pixels a side"},
    {"EmptyImage",
     [](VirtualCameraOptions& o) {
         o.cardImages = {{"trex", ::cv::Mat()}};
     },
     "8-bit BGR"},
};

class VirtualBadOptionsTest : public ::testing::TestWithParam<BadOptionsCase> {};

TEST_P(VirtualBadOptionsTest, OpenFailsWithAClearSentence) {
    VirtualCameraOptions o = CleanOptions(VirtualMotion::Static, {"trex"});
    GetParam().change(o);
    VirtualCameraSource camera(o);
    std::string error;
    EXPECT_FALSE(camera.Open(error));
    EXPECT_FALSE(camera.IsOpen());
    EXPECT_NE(error.find("virtual camera"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    CameraFrame f;
    EXPECT_FALSE(camera.Read(f));
}

INSTANTIATE_TEST_SUITE_P(Options, VirtualBadOptionsTest, ::testing::ValuesIn(BAD_OPTIONS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualCameraTest, DrawsCardImagesGivenDirectly) {
    // Four quadrants of their own grey under fine noise: the true corners map the card onto the
    // frame, and any other order of the same corners maps a quadrant onto another one.
    ::cv::Mat card(70, 100, CV_8UC3);
    ::cv::randu(card, 0, 40);
    const double greys[4] = {20, 90, 160, 215};
    for (int q = 0; q < 4; ++q) {
        const ::cv::Rect part((q % 2) * 50, (q / 2) * 35, 50, 35);
        card(part) += ::cv::Scalar::all(greys[q]);
    }
    VirtualCameraOptions o = CleanOptions(VirtualMotion::Static, {});
    o.cardImages = {{"noise", card}};
    VirtualCameraSource camera(o);
    std::string error;
    ASSERT_TRUE(camera.Open(error)) << error;
    CameraFrame f;
    ASSERT_TRUE(camera.Read(f));
    ASSERT_EQ(f.truth.size(), 1u);
    EXPECT_EQ(f.truth[0].target, "noise");
    const auto& c = f.truth[0].corners;
    const double exact = CardError(f.image, card, c);
    EXPECT_LT(exact, 12.0);
    const std::array<::cv::Point2f, 4> wrong[] = {
        {c[1], c[2], c[3], c[0]},  // turned a quarter
        {c[2], c[3], c[0], c[1]},  // turned half
        {c[3], c[0], c[1], c[2]},  // turned three quarters
        {c[1], c[0], c[3], c[2]},  // mirrored left to right
        {c[3], c[2], c[1], c[0]},  // mirrored top to bottom
    };
    for (const auto& order : wrong) {
        EXPECT_GT(CardError(f.image, card, order), 3.0 * exact + 20.0)
            << "another corner order must not fit as well";
    }
}

}  // namespace
}  // namespace tracking::cv
