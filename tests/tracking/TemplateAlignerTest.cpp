#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <opencv2/imgproc.hpp>

#include "support/ShippedCards.h"
#include "support/SyntheticScene.h"
#include "tracking/cv/tracker/FramePyramid.h"
#include "tracking/cv/tracker/HomographyRefiner.h"
#include "tracking/cv/tracker/TemplateAligner.h"

namespace {

using tracking::cv::FramePyramid;
using tracking::cv::HomographyRefiner;
using tracking::cv::SparseTemplate;
using tracking::cv::TargetModel;
using tracking::cv::TemplateAligner;
using tracking_test::Placement;

const ::cv::Size kFrame(640, 480);

// Two card models shared by the cases (building them is the slow part).
struct Cards {
    static Cards& Get() {
        static Cards cards;
        return cards;
    }
    ::cv::Mat card = tracking_test::MakeCard(31);
    ::cv::Mat other = tracking_test::MakeCard(32);
    ::cv::Mat desk = tracking_test::MakeDesk(5);
    TargetModel model{tracking_test::BuildTarget(card, "card"), "target-0"};
};

// Reference pixels to frame pixels for a card placement.
::cv::Matx33d Truth(const Cards& c, const Placement& placement) {
    return tracking_test::PlacementHomography(c.card.size(), kFrame, placement) *
           tracking_test::CardToReference(c.card.size(), c.model.Data()).inv();
}

::cv::Mat Grey(const ::cv::Mat& bgr) {
    ::cv::Mat grey;
    ::cv::cvtColor(bgr, grey, ::cv::COLOR_BGR2GRAY);
    return grey;
}

struct Case {
    const char* name;
    Placement placement;
    ::cv::Matx33d startOffset;  // applied in frame pixels to the true homography
    tracking_test::Look look;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const ::cv::Matx33d kShift(1, 0, 4.5, 0, 1, -3.0, 0, 0, 1);
const ::cv::Matx33d kNudge(1, 0, 1.5, 0, 1, -1.0, 0, 0, 1);

// Where the last motion would put a card, a few pixels off: moved, turned, nearer, tilted, in
// dim and soft light; the alignment must land within a fraction of a pixel, with every part of
// the card agreeing.
const Case kCases[] = {
    {"Shifted", {{320, 240}, 280, 5, 10, 0}, kShift, {2.0, 0.0, 1.0, 0.0, 3, {}}},
    {"Turned",
     {{300, 250}, 260, 20, 0, 15},
     ::cv::Matx33d(0.9986, -0.0523, 12.9, 0.0523, 0.9986, -15.3, 0, 0, 1),
     {2.0, 0.0, 1.0, 0.0, 4, {}}},
    {"Nearer",
     {{330, 230}, 300, -10, 20, 0},
     ::cv::Matx33d(1.03, 0, -9.9, 0, 1.03, -6.9, 0, 0, 1),
     {2.0, 0.0, 1.0, 0.0, 5, {}}},
    {"Small", {{250, 200}, 140, 0, 0, 0}, kShift, {2.0, 0.0, 1.0, 0.0, 6, {}}},
    {"Tilted50", {{320, 240}, 320, 0, 50, 0}, kShift, {2.0, 0.0, 1.0, 0.0, 7, {}}},
    {"DimAndNoisy", {{320, 240}, 260, -15, 0, 20}, kShift, {6.0, 0.0, 0.6, 15.0, 8, {}}},
    {"Blurred", {{310, 250}, 260, 10, 15, 0}, kShift, {2.0, 1.8, 1.0, 0.0, 9, {}}},
};

class Alignment : public ::testing::TestWithParam<Case> {};

TEST_P(Alignment, LandsOnTheCardFromAFewPixelsAway) {
    Cards& c = Cards::Get();
    const Case& test = GetParam();
    const ::cv::Matx33d truth = Truth(c, test.placement);
    const ::cv::Mat frame = tracking_test::Render(
        c.desk,
        {{&c.card, tracking_test::PlacementHomography(c.card.size(), kFrame, test.placement)}},
        test.look);
    FramePyramid pyramid(Grey(frame));
    const ::cv::Matx33d start = test.startOffset * truth;
    ASSERT_GT(HomographyRefiner::CornerDistance(start, truth, c.model), 4.0) << "starts off";

    // The blur step as the tracker finds it after a detection, on the card's true place.
    const int blur =
        TemplateAligner::MatchBlur(pyramid, c.model, truth, 0, TargetModel::BLUR_STEPS - 1);
    const TemplateAligner::Result result = TemplateAligner().Align(pyramid, c.model, start, blur);
    ASSERT_TRUE(result.ok);
    EXPECT_LT(HomographyRefiner::CornerDistance(result.homography, truth, c.model), 0.5);
    EXPECT_GT(result.similarity, 0.7);
    EXPECT_GE(result.agreeing, 0.9);
    EXPECT_GT(result.used, SparseTemplate::SAMPLES / 2);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, Alignment, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlignmentBlur, PicksASofterTemplateForASofterPicture) {
    Cards& c = Cards::Get();
    const Placement placement{{320, 240}, 280, 5, 10, 0};
    const ::cv::Matx33d truth = Truth(c, placement);
    const ::cv::Matx33d drawn =
        tracking_test::PlacementHomography(c.card.size(), kFrame, placement);
    int previous = -1;
    for (double blur : {0.0, 1.0, 2.2}) {
        FramePyramid pyramid(
            Grey(tracking_test::Render(c.desk, {{&c.card, drawn}}, {1.0, blur, 1.0, 0.0, 2, {}})));
        const int step =
            TemplateAligner::MatchBlur(pyramid, c.model, truth, 0, TargetModel::BLUR_STEPS - 1);
        EXPECT_GT(step, previous) << "frame blur " << blur;
        previous = step;
    }
    EXPECT_EQ(previous, TargetModel::BLUR_STEPS - 1);
}

TEST(AlignmentHidden, IgnoresACardLyingOnTopWhenItsOutlineIsGiven) {
    Cards& c = Cards::Get();
    const Placement placement{{280, 240}, 300, 0, 0, 0};
    const Placement onTop{{470, 250}, 300, 10, 0, 0};  // covers about a third of the card
    const ::cv::Matx33d truth = Truth(c, placement);
    const ::cv::Matx33d overHomography =
        tracking_test::PlacementHomography(c.other.size(), kFrame, onTop);
    const ::cv::Mat frame = tracking_test::Render(
        c.desk,
        {{&c.card, tracking_test::PlacementHomography(c.card.size(), kFrame, placement)},
         {&c.other, overHomography}},
        {2.0, 0.0, 1.0, 0.0, 11, {}});
    FramePyramid pyramid(Grey(frame));
    // The other card's outline, 3 px larger all round (its edge blurs into this card).
    const auto corners = tracking_test::Corners(overHomography, c.other.size());
    SparseTemplate::Outline over{corners[0], corners[1], corners[2], corners[3]};
    const ::cv::Point2f middle = (corners[0] + corners[2]) * 0.5f;
    for (::cv::Point2f& p : over) {
        p += (p - middle) * (3.0f / static_cast<float>(::cv::norm(p - middle)));
    }
    const ::cv::Matx33d start = kNudge * truth;

    const TemplateAligner aligner;
    const TemplateAligner::Result free = aligner.Align(pyramid, c.model, start, 1, -1, {over});
    ASSERT_TRUE(free.ok);
    EXPECT_LT(HomographyRefiner::CornerDistance(free.homography, truth, c.model), 0.5);
    EXPECT_GT(free.similarity, 0.9) << "what is left in view matches";
    EXPECT_GE(free.agreeing, 0.9);
    EXPECT_LT(free.used, SparseTemplate::SAMPLES * 8 / 10) << "the covered samples are left out";

    const TemplateAligner::Result covered = aligner.Align(pyramid, c.model, start, 1);
    EXPECT_LT(covered.similarity, free.similarity - 0.1) << "the other card counts against it";
}

TEST(AlignmentCovered, TellsThatPartOfTheCardDoesNotLookLikeIt) {
    // A third of the card under a grey sheet: the whole still correlates, its parts do not all.
    Cards& c = Cards::Get();
    const Placement placement{{320, 240}, 300, 0, 0, 0};
    const ::cv::Matx33d truth = Truth(c, placement);
    const ::cv::Matx33d drawn =
        tracking_test::PlacementHomography(c.card.size(), kFrame, placement);
    FramePyramid pyramid(Grey(tracking_test::Render(
        c.desk, {{&c.card, drawn}}, {2.0, 0.0, 1.0, 0.0, 10, ::cv::Rect(170, 150, 100, 200)})));
    const TemplateAligner::Result result = TemplateAligner().Align(pyramid, c.model, truth, 1);
    EXPECT_GT(result.similarity, 0.5);
    EXPECT_LT(result.agreeing, 0.8);
    EXPECT_GT(result.agreeing, 0.5);
}

// A glare over part of the card: a bright veil, washed out to white in its middle.
struct GlareCase {
    const char* name;
    ::cv::Point2f centre;  // frame pixels
    ::cv::Size2f spread;   // standard deviations, frame pixels
    double peak;           // grey levels added at the centre
};

void PrintTo(const GlareCase& c, std::ostream* os) {
    *os << c.name;
}

const GlareCase kGlares[] = {
    {"OverACorner", {220, 170}, {60, 35}, 170},
    {"WideAndSoft", {400, 200}, {120, 90}, 110},
};

class AlignmentGlare : public ::testing::TestWithParam<GlareCase> {};

TEST_P(AlignmentGlare, NeitherTheVeilNorTheWashedOutPartPullsTheCardAside) {
    Cards& c = Cards::Get();
    const GlareCase& glare = GetParam();
    const Placement placement{{320, 240}, 300, 8, 15, 5};
    const ::cv::Matx33d truth = Truth(c, placement);
    ::cv::Mat frame = tracking_test::Render(
        c.desk, {{&c.card, tracking_test::PlacementHomography(c.card.size(), kFrame, placement)}},
        {2.0, 0.0, 0.8, 0.0, 12, {}});
    ::cv::Mat veil(kFrame, CV_32F);
    for (int y = 0; y < kFrame.height; ++y) {
        for (int x = 0; x < kFrame.width; ++x) {
            const double dx = (x - glare.centre.x) / glare.spread.width;
            const double dy = (y - glare.centre.y) / glare.spread.height;
            veil.at<float>(y, x) =
                static_cast<float>(glare.peak * std::exp(-0.5 * (dx * dx + dy * dy)));
        }
    }
    ::cv::Mat grey;
    Grey(frame).convertTo(grey, CV_32F);
    grey += veil;
    grey.convertTo(grey, CV_8U);  // saturates
    FramePyramid pyramid(grey);
    const ::cv::Matx33d start = kNudge * truth;

    // A card held still: each frame's alignment starts where the last one ended.
    auto track = [&](const TemplateAligner& aligner) {
        TemplateAligner::Result result;
        ::cv::Matx33d at = start;
        for (int frame = 0; frame < 4; ++frame) {
            result = aligner.Align(pyramid, c.model, at, 0);
            at = result.homography;
        }
        return result;
    };
    TemplateAligner::Settings plainSettings;
    plainSettings.robust = {};
    const TemplateAligner::Result plain = track(TemplateAligner(plainSettings));
    const TemplateAligner::Result robust = track(TemplateAligner());
    ASSERT_TRUE(robust.ok);
    const double plainError = HomographyRefiner::CornerDistance(plain.homography, truth, c.model);
    const double robustError = HomographyRefiner::CornerDistance(robust.homography, truth, c.model);
    EXPECT_LT(robustError, 0.6);
    EXPECT_GT(plainError, 1.0) << "without, the veil pulls the card aside";
}

INSTANTIATE_TEST_SUITE_P(Synthetic, AlignmentGlare, ::testing::ValuesIn(kGlares),
                         [](const auto& info) { return std::string(info.param.name); });

// A framed print behind glass, held still, a window reflected over the card's left part, aligned
// on the template of the next softer blur step (where a walk with the card leaves the tracker):
// that template has less contrast than the frame, and in its grey levels the reflection looks
// fainter than it is. On a card that hardly moves, the veil must still be found and taken out.
TEST(AlignmentGlare, AStillCardOnASofterTemplateHasItsVeilTakenOut) {
    const tracking_test::FramedPrintFrame framed = tracking_test::FramedPrintWindow();
    ASSERT_FALSE(framed.grey.empty());
    const TargetModel model(tracking_test::ShippedCardTargets()[0], "target-0");
    const ::cv::Matx33d truth(
        ::cv::getPerspectiveTransform(model.Corners().data(), framed.corners.data()));
    FramePyramid pyramid(framed.grey);
    // Frame after frame from where the last one ended, the card not moving.
    auto track = [&](const TemplateAligner& aligner) {
        ::cv::Matx33d at = kNudge * truth;
        TemplateAligner::Result result;
        for (int f = 0; f < 4; ++f) {
            const TemplateAligner::Previous previous{at, 0.0, false, ::cv::Matx33d::eye(), false};
            result = aligner.Align(pyramid, model, at, 1, -1, {}, &previous);
            at = result.homography;
        }
        return result;
    };
    TemplateAligner::Settings inTemplateLevels;
    inTemplateLevels.steadyVeil = 0.0;
    const TemplateAligner::Result steady = track(TemplateAligner());
    const TemplateAligner::Result faint = track(TemplateAligner(inTemplateLevels));
    ASSERT_TRUE(steady.ok);
    const double steadyError = HomographyRefiner::CornerDistance(steady.homography, truth, model);
    const double faintError = HomographyRefiner::CornerDistance(faint.homography, truth, model);
    EXPECT_LT(steadyError, 0.6);
    EXPECT_GT(faintError, 1.0) << "measured in the template's levels, the veil is not found";
}

// A card smeared along a straight path while the camera exposed (the mean of renders along it),
// and where a detection on it would start: pulled some pixels along the smear.
struct SmearedCase {
    const char* name;
    float length;     // of the smear, frame pixels
    float direction;  // radians from the frame's x axis
    double off;       // start, frame pixels along the smear
};

void PrintTo(const SmearedCase& c, std::ostream* os) {
    *os << c.name;
}

const SmearedCase kSmears[] = {
    {"Diagonal", 16.0f, 0.8f, 4.0},
    {"Shallow", 20.0f, 0.5f, 5.0},
    {"Steep", 14.0f, 2.0f, 6.0},
    {"Long", 24.0f, 0.8f, 6.0},
};

::cv::Mat Smeared(const Cards& c, const Placement& placement, float length, float direction) {
    ::cv::Mat sum(kFrame, CV_32FC3, ::cv::Scalar::all(0));
    constexpr int RENDERS = 15;
    for (int k = 0; k < RENDERS; ++k) {
        Placement at = placement;
        at.centre += ::cv::Point2f(std::cos(direction), std::sin(direction)) *
                     (length * (static_cast<float>(k) / (RENDERS - 1) - 0.5f));
        ::cv::Mat picture;
        tracking_test::Render(
            c.desk, {{&c.card, tracking_test::PlacementHomography(c.card.size(), kFrame, at)}}, {})
            .convertTo(picture, CV_32FC3);
        sum += picture;
    }
    ::cv::Mat image;
    ::cv::Mat(sum / RENDERS).convertTo(image, CV_8UC3);
    return Grey(image);
}

class AlignmentSmeared : public ::testing::TestWithParam<SmearedCase> {};

TEST_P(AlignmentSmeared, LandsCloserOnASweptTemplateThanThePlainOneDoes) {
    Cards& c = Cards::Get();
    const SmearedCase& smear = GetParam();
    const Placement placement{{320, 240}, 280, 5, 15, 0};
    const ::cv::Matx33d truth = Truth(c, placement);
    FramePyramid pyramid(Smeared(c, placement, smear.length, smear.direction));
    const ::cv::Matx33d start(1, 0, smear.off * std::cos(smear.direction), 0, 1,
                              smear.off * std::sin(smear.direction), 0, 0, 1);
    const int blur =
        TemplateAligner::MatchBlur(pyramid, c.model, start * truth, 0, TargetModel::BLUR_STEPS - 1);
    const TemplateAligner aligner;
    const TemplateAligner::Result plain = aligner.Align(pyramid, c.model, start * truth, blur);
    const TemplateAligner::Result smeared =
        aligner.AlignSmeared(pyramid, c.model, start * truth, blur);
    EXPECT_FALSE(plain.ok) << "the plain template does not settle on a smeared card";
    ASSERT_TRUE(smeared.ok);
    EXPECT_TRUE(smeared.smeared);
    EXPECT_GT(smeared.similarity, 0.7);
    const double plainError = HomographyRefiner::CornerDistance(plain.homography, truth, c.model);
    const double smearedError =
        HomographyRefiner::CornerDistance(smeared.homography, truth, c.model);
    EXPECT_LT(smearedError, 0.85 * plainError);
    EXPECT_LT(smearedError, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, AlignmentSmeared, ::testing::ValuesIn(kSmears),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlignmentSmeared, ASharpCardIsAlignedAsByThePlainTemplate) {
    Cards& c = Cards::Get();
    const Placement placement{{320, 240}, 280, 5, 15, 0};
    const ::cv::Matx33d truth = Truth(c, placement);
    FramePyramid pyramid(Smeared(c, placement, 0.0f, 0.0f));
    const TemplateAligner aligner;
    const TemplateAligner::Result plain = aligner.Align(pyramid, c.model, kNudge * truth, 1);
    const TemplateAligner::Result smeared =
        aligner.AlignSmeared(pyramid, c.model, kNudge * truth, 1);
    ASSERT_TRUE(smeared.ok);
    EXPECT_FALSE(smeared.smeared);
    EXPECT_LT(HomographyRefiner::CornerDistance(smeared.homography, plain.homography, c.model),
              1e-9);
}

TEST(AlignmentNegative, FailsOrDoesNotCorrelateWhereTheCardIsNot) {
    Cards& c = Cards::Get();
    const ::cv::Matx33d where = Truth(c, {{320, 240}, 280, 0, 0, 0});
    const TemplateAligner aligner;
    // The desk alone, and another card in its place.
    FramePyramid empty(Grey(c.desk));
    const TemplateAligner::Result onDesk = aligner.Align(empty, c.model, where, 1);
    EXPECT_FALSE(onDesk.ok && onDesk.similarity >= 0.3);
    FramePyramid stranger(Grey(tracking_test::Render(
        c.desk,
        {{&c.other,
          tracking_test::PlacementHomography(c.other.size(), kFrame, {{320, 240}, 280, 0, 0, 0})}},
        {})));
    const TemplateAligner::Result onOther = aligner.Align(stranger, c.model, where, 1);
    EXPECT_FALSE(onOther.ok && onOther.similarity >= 0.3);
    // Nothing to align on: no frame, or a start that maps the card to nowhere.
    FramePyramid none;
    EXPECT_FALSE(aligner.Align(none, c.model, where).ok);
    EXPECT_FALSE(aligner.Align(empty, c.model, ::cv::Matx33d::zeros()).ok);
}

}  // namespace
