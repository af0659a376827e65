#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "support/SyntheticScene.h"
#include "tracking/cv/tracker/FramePyramid.h"
#include "tracking/cv/tracker/TemplateAligner.h"

namespace {

using tracking::cv::FramePart;
using tracking::cv::FramePyramid;
using tracking::cv::TargetModel;
using tracking::cv::TemplateAligner;

::cv::Mat Noise(::cv::Size size, uint64_t seed) {
    ::cv::Mat grey(size, CV_8UC1);
    ::cv::RNG rng(seed);
    rng.fill(grey, ::cv::RNG::UNIFORM, 0, 256);
    return grey;
}

// The whole frame halved level by level, as OpenCV does it.
std::vector<::cv::Mat> WholePyramid(const ::cv::Mat& grey) {
    std::vector<::cv::Mat> levels{grey};
    for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
        ::cv::Mat half;
        ::cv::pyrDown(levels.back(), half);
        levels.push_back(half);
    }
    return levels;
}

// The pixels of `part` made are those of the whole-frame level, byte for byte.
::testing::AssertionResult MadeAsWhole(const FramePart& part, const ::cv::Mat& whole) {
    if (part.picture.size() != whole.size()) {
        return ::testing::AssertionFailure()
               << "size " << part.picture.size() << " instead of " << whole.size();
    }
    if ((part.made & ::cv::Rect(0, 0, whole.cols, whole.rows)) != part.made) {
        return ::testing::AssertionFailure() << "made " << part.made << " outside the picture";
    }
    for (int y = part.made.y; y < part.made.br().y; ++y) {
        for (int x = part.made.x; x < part.made.br().x; ++x) {
            if (part.picture.at<uint8_t>(y, x) != whole.at<uint8_t>(y, x)) {
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct SizeCase {
    const char* name;
    ::cv::Size size;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

// Even and odd sizes, and levels down to a pixel or two.
const SizeCase kSizes[] = {
    {"Vga", {640, 480}},
    {"Odd", {321, 239}},
    {"FewRows", {97, 13}},
    {"Tiny", {6, 5}},
};

class PyramidPart : public ::testing::TestWithParam<SizeCase> {};

// Pixels asked for at the corners and edges and in the middle, then grown a pixel at a time to
// every side: every pixel handed out as made is the whole-frame pyrDown's, on every level.
TEST_P(PyramidPart, IsTheWholeFramesPyrDownWhereverItIsAskedFor) {
    const ::cv::Mat grey = Noise(GetParam().size, 7);
    const std::vector<::cv::Mat> whole = WholePyramid(grey);
    for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
        const ::cv::Mat& level = whole[static_cast<size_t>(k)];
        const int w = level.cols, h = level.rows;
        const ::cv::Rect asks[] = {{0, 0, 1, 1},          {w - 2, h - 2, 2, 2},
                                   {w - 1, 0, 2, 2},      {0, h / 2, 2, 2},
                                   {w / 2, h / 2, 2, 2},  {w / 2 - 1, h / 2 + 1, 2, 2},
                                   {w / 3, h / 3, 30, 3}, {-3, h - 1, w + 6, 4}};
        for (const ::cv::Rect& ask : asks) {
            FramePyramid pyramid(grey);
            FramePart& part = pyramid.Part(k);
            part.Need(ask);
            const ::cv::Rect inside = ask & ::cv::Rect(0, 0, w, h);
            EXPECT_EQ(part.made & inside, inside) << "level " << k << " ask " << ask;
            EXPECT_TRUE(MadeAsWhole(part, level)) << "level " << k << " ask " << ask;
            // Grown a pixel at a time to the top, the left, the bottom and the right.
            for (int y = part.made.y - 1; y >= 0; --y) {
                part.Need({part.made.x, y, 1, 1});
            }
            for (int x = part.made.x - 1; x >= 0; --x) {
                part.Need({x, part.made.y, 1, 1});
            }
            EXPECT_TRUE(MadeAsWhole(part, level)) << "level " << k << " ask " << ask;
            for (int y = part.made.br().y; y < h; ++y) {
                part.Need({part.made.x, y, 1, 1});
            }
            for (int x = part.made.br().x; x < w; ++x) {
                part.Need({x, part.made.y, 1, 1});
            }
            EXPECT_EQ(part.made, ::cv::Rect(0, 0, w, h)) << "level " << k << " ask " << ask;
            EXPECT_TRUE(MadeAsWhole(part, level)) << "level " << k << " ask " << ask;
        }
        FramePyramid pyramid(grey);
        EXPECT_EQ(::cv::norm(pyramid.Level(k), level, ::cv::NORM_INF), 0.0) << "whole level " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PyramidPart, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A new frame keeps the buffers but none of the last frame's pixels: what is asked for again is
// made from the new frame.
TEST(PyramidPartOfANewFrame, IsMadeFromItAgain) {
    const ::cv::Mat first = Noise({640, 480}, 1);
    const ::cv::Mat second = Noise({640, 480}, 2);
    FramePyramid pyramid(first);
    pyramid.Part(2).Need({30, 40, 50, 40});
    const uint8_t* buffer = pyramid.Part(2).picture.data;
    pyramid.Reset(second);
    for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
        EXPECT_TRUE(pyramid.Part(k).made.empty()) << "level " << k;
    }
    FramePart& part = pyramid.Part(2);
    EXPECT_EQ(part.picture.data, buffer) << "the buffer is kept";
    part.Need({30, 40, 50, 40});
    EXPECT_TRUE(MadeAsWhole(part, WholePyramid(second)[2]));
    EXPECT_TRUE(MadeAsWhole(pyramid.Part(1), WholePyramid(second)[1]));

    pyramid.Reset(::cv::Mat());
    EXPECT_TRUE(pyramid.Level(1).empty());
}

// The alignment reads the halves only where it asks for them: it comes out the same, to the
// bit, as on the whole-frame halves, with a card in the middle and cut by the frame's edges, and
// only part of the halves made.
TEST(PyramidPartOfAnAlignment, GivesWhatTheWholeHalvesGive) {
    const ::cv::Mat card = tracking_test::MakeCard(31);
    const ::cv::Mat desk = tracking_test::MakeDesk(5);
    const TargetModel model{tracking_test::BuildTarget(card, "card"), "target-0"};
    const ::cv::Size frameSize(640, 480);
    const ::cv::Matx33d toReference =
        tracking_test::CardToReference(card.size(), model.Data()).inv();
    const ::cv::Matx33d shift(1, 0, 4.5, 0, 1, -3.0, 0, 0, 1);
    for (const ::cv::Point2f centre : {::cv::Point2f(320, 240), ::cv::Point2f(300, 40),
                                       ::cv::Point2f(40, 450), ::cv::Point2f(610, 200)}) {
        const ::cv::Matx33d drawn =
            tracking_test::PlacementHomography(card.size(), frameSize, {centre, 200, 10, 15, 0});
        ::cv::Mat grey;
        ::cv::cvtColor(tracking_test::Render(desk, {{&card, drawn}}, {2.0, 0.0, 1.0, 0.0, 3, {}}),
                       grey, ::cv::COLOR_BGR2GRAY);
        const ::cv::Matx33d start = shift * drawn * toReference;
        FramePyramid lazy(grey), whole(grey);
        for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
            whole.Level(k);
        }
        const TemplateAligner::Result a = TemplateAligner().Align(lazy, model, start, 0);
        const TemplateAligner::Result b = TemplateAligner().Align(whole, model, start, 0);
        EXPECT_EQ(a.ok, b.ok) << centre;
        EXPECT_EQ(a.iterations, b.iterations) << centre;
        EXPECT_EQ(::cv::norm(a.homography, b.homography, ::cv::NORM_INF), 0.0) << centre;
        EXPECT_EQ(a.similarity, b.similarity) << centre;
        const std::vector<::cv::Mat> halves = WholePyramid(grey);
        for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
            EXPECT_TRUE(MadeAsWhole(lazy.Part(k), halves[static_cast<size_t>(k)])) << centre;
        }
        EXPECT_LT(lazy.Part(1).made.area(), lazy.Part(1).picture.size().area()) << centre;
    }
}

}  // namespace
