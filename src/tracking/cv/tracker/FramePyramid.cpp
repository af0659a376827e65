#include "tracking/cv/tracker/FramePyramid.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace tracking::cv {

namespace {

// Rows made at least at a time beyond those asked for, on each side that grows: an alignment's
// samples ask in no order, and each call to pyrDown costs a little on its own.
constexpr int ROW_SLACK = 8;

}  // namespace

void FramePyramid::Reset(const ::cv::Mat& grey) {
    _frame = grey;
    for (int k = 0; k < MAX_LEVELS; ++k) {
        Lazy& level = _levels[static_cast<size_t>(k)];
        level._owner = this;
        level._level = k;
        if (k == 0) {
            level.picture = grey;
            level.first = 0;
            level.last = grey.rows;
            continue;
        }
        // The buffer is kept at the level's size; none of its rows is of this frame yet.
        level.first = level.last = 0;
        if (grey.empty()) {
            level.picture.release();
        } else {
            level.picture.create(LevelSize(k), CV_8UC1);
        }
    }
}

::cv::Size FramePyramid::LevelSize(int level) const {
    ::cv::Size size = _frame.size();
    for (int k = 0; k < std::clamp(level, 0, MAX_LEVELS - 1); ++k) {
        size = {(size.width + 1) / 2, (size.height + 1) / 2};
    }
    return size;
}

const ::cv::Mat& FramePyramid::Level(int level) {
    FrameRows& rows = Rows(level);
    Make(std::clamp(level, 0, MAX_LEVELS - 1), 0, rows.picture.rows);
    return rows.picture;
}

FrameRows& FramePyramid::Rows(int level) {
    Lazy& rows = _levels[static_cast<size_t>(std::clamp(level, 0, MAX_LEVELS - 1))];
    rows._owner = this;
    return rows;
}

void FramePyramid::Make(int level, int first, int last) {
    Lazy& rows = _levels[static_cast<size_t>(level)];
    const int height = rows.picture.rows;
    first = std::max(first, 0);
    last = std::min(last, height);
    if (level == 0 || first >= last || (first >= rows.first && last <= rows.last)) {
        return;
    }
    if (rows.first >= rows.last) {
        // Nothing made yet: the rows asked for, and a little more.
        first = std::max(0, first - ROW_SLACK);
        last = std::min(height, last + ROW_SLACK);
        MakeRows(level, first, last);
        rows.first = first;
        rows.last = last;
        return;
    }
    // Made rows stay one band: what lies between them and the rows asked for is made too.
    if (first < rows.first) {
        first = std::max(0, first - ROW_SLACK);
        MakeRows(level, first, rows.first);
        rows.first = first;
    }
    if (last > rows.last) {
        last = std::min(height, last + ROW_SLACK);
        MakeRows(level, rows.last, last);
        rows.last = last;
    }
}

void FramePyramid::MakeRows(int level, int first, int last) {
    Lazy& rows = _levels[static_cast<size_t>(level)];
    Lazy& below = _levels[static_cast<size_t>(level - 1)];
    const int height = rows.picture.rows;
    const int belowHeight = below.picture.rows;
    if (first == 0 && last == height) {
        Make(level - 1, 0, belowHeight);
        ::cv::pyrDown(below.picture, rows.picture, rows.picture.size());
        return;
    }
    // Row y is made of rows 2y - 2 … 2y + 2 below (reflected at the picture's edges). pyrDown of
    // a band of rows below reflects at the band's edges instead: the band reaches two rows
    // further on each side than the rows kept need (unless it ends at the picture's edge, where
    // the reflection is the picture's own), and starts on an even row, so that its row j is
    // this level's row from / 2 + j.
    const int from = std::max(0, 2 * first - 4);
    const int to = std::min(belowHeight, 2 * last + 3);
    Make(level - 1, from, to);
    const ::cv::Mat band = below.picture.rowRange(from, to);
    ::cv::pyrDown(band, _band, ::cv::Size(rows.picture.cols, (band.rows + 1) / 2));
    _band.rowRange(first - from / 2, last - from / 2).copyTo(rows.picture.rowRange(first, last));
}

}  // namespace tracking::cv
