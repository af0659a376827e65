#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "support/SyntheticScene.h"
#include "tracking/cv/tracker/FramePyramid.h"
#include "tracking/cv/tracker/TemplateAligner.h"

namespace {

using tracking::cv::FramePyramid;
using tracking::cv::FrameRows;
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

// Rows [first, last) of `rows` made are those of the whole-frame level, byte for byte.
::testing::AssertionResult MadeAsWhole(const FrameRows& rows, const ::cv::Mat& whole) {
    if (rows.picture.size() != whole.size()) {
        return ::testing::AssertionFailure()
               << "size " << rows.picture.size() << " instead of " << whole.size();
    }
    for (int y = rows.first; y < rows.last; ++y) {
        if (::cv::norm(rows.picture.row(y), whole.row(y), ::cv::NORM_INF) != 0.0) {
            return ::testing::AssertionFailure() << "row " << y << " differs";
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

class PyramidRows : public ::testing::TestWithParam<SizeCase> {};

// Rows asked for at the edges, in the middle, then growing up and down one at a time: every
// row handed out as made is the whole-frame pyrDown's, on every level.
TEST_P(PyramidRows, AreThoseOfTheWholeFramesPyrDownWhereverTheyAreAskedFor) {
    const ::cv::Mat grey = Noise(GetParam().size, 7);
    const std::vector<::cv::Mat> whole = WholePyramid(grey);
    for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
        const int height = whole[static_cast<size_t>(k)].rows;
        const std::vector<std::pair<int, int>> asks = {{0, 1},
                                                       {height - 2, height},
                                                       {height / 2, height / 2 + 2},
                                                       {height / 2 - 1, height / 2 + 1},
                                                       {height / 2 + 1, height / 2 + 3}};
        for (const auto& [first, last] : asks) {
            FramePyramid pyramid(grey);
            FrameRows& rows = pyramid.Rows(k);
            rows.Need(first, last);
            if (std::max(first, 0) < std::min(last, height)) {
                EXPECT_LE(rows.first, std::max(first, 0)) << "level " << k;
                EXPECT_GE(rows.last, std::min(last, height)) << "level " << k;
            }
            EXPECT_TRUE(MadeAsWhole(rows, whole[static_cast<size_t>(k)])) << "level " << k;
            // Grown a row at a time up to the top and down to the bottom.
            for (int y = rows.first - 1; y >= 0; --y) {
                rows.Need(y, y + 1);
            }
            for (int y = rows.last; y < height; ++y) {
                rows.Need(y, y + 1);
            }
            EXPECT_EQ(rows.first, 0);
            EXPECT_EQ(rows.last, height);
            EXPECT_TRUE(MadeAsWhole(rows, whole[static_cast<size_t>(k)])) << "level " << k;
        }
        FramePyramid pyramid(grey);
        EXPECT_EQ(::cv::norm(pyramid.Level(k), whole[static_cast<size_t>(k)], ::cv::NORM_INF), 0.0)
            << "whole level " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PyramidRows, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A new frame keeps the buffers but none of the last frame's rows: what is asked for again is
// made from the new frame.
TEST(PyramidRowsOfANewFrame, AreMadeFromItAgain) {
    const ::cv::Mat first = Noise({640, 480}, 1);
    const ::cv::Mat second = Noise({640, 480}, 2);
    FramePyramid pyramid(first);
    pyramid.Rows(2).Need(40, 80);
    const uint8_t* buffer = pyramid.Rows(2).picture.data;
    pyramid.Reset(second);
    for (int k = 1; k < FramePyramid::MAX_LEVELS; ++k) {
        EXPECT_EQ(pyramid.Rows(k).first, pyramid.Rows(k).last) << "level " << k;
    }
    FrameRows& rows = pyramid.Rows(2);
    EXPECT_EQ(rows.picture.data, buffer) << "the buffer is kept";
    rows.Need(40, 80);
    EXPECT_TRUE(MadeAsWhole(rows, WholePyramid(second)[2]));
    EXPECT_TRUE(MadeAsWhole(pyramid.Rows(1), WholePyramid(second)[1]));

    pyramid.Reset(::cv::Mat());
    EXPECT_TRUE(pyramid.Level(1).empty());
}

// The alignment reads the halves only where it asks for them: it comes out the same, to the
// bit, as on the whole-frame halves, with a card in the middle, cut by the top and by the bottom
// edge, and only part of the halves made.
TEST(PyramidRowsOfAnAlignment, GiveWhatTheWholeHalvesGive) {
    const ::cv::Mat card = tracking_test::MakeCard(31);
    const ::cv::Mat desk = tracking_test::MakeDesk(5);
    const TargetModel model{tracking_test::BuildTarget(card, "card"), "target-0"};
    const ::cv::Size frameSize(640, 480);
    const ::cv::Matx33d toReference =
        tracking_test::CardToReference(card.size(), model.Data()).inv();
    const ::cv::Matx33d shift(1, 0, 4.5, 0, 1, -3.0, 0, 0, 1);
    for (const ::cv::Point2f centre :
         {::cv::Point2f(320, 240), ::cv::Point2f(300, 40), ::cv::Point2f(340, 450)}) {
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
            EXPECT_TRUE(MadeAsWhole(lazy.Rows(k), halves[static_cast<size_t>(k)])) << centre;
        }
        EXPECT_LT(lazy.Rows(1).last - lazy.Rows(1).first, lazy.Rows(1).picture.rows) << centre;
    }
}

}  // namespace
