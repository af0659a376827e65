/*
 * Builds a frame's halves on demand, each by pyrDown from the level before, and keeps them for
 * later calls.
 */
#include "tracking/cv/tracker/FramePyramid.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace tracking::cv {

FramePyramid::FramePyramid(const ::cv::Mat& grey) {
    // Reserving every level up front keeps references returned by Level valid when a later call
    // appends more.
    _levels.reserve(MAX_LEVELS);
    _levels.push_back(grey);
}

const ::cv::Mat& FramePyramid::Level(int level) {
    if (_levels.empty()) {
        static const ::cv::Mat none;
        return none;
    }
    level = std::clamp(level, 0, MAX_LEVELS - 1);
    while (static_cast<int>(_levels.size()) <= level) {
        ::cv::Mat half;
        ::cv::pyrDown(_levels.back(), half);
        _levels.push_back(half);
    }
    return _levels[static_cast<size_t>(level)];
}

}  // namespace tracking::cv
