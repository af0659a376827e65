#include <gtest/gtest.h>

#include <ostream>

#include <opencv2/imgproc.hpp>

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
