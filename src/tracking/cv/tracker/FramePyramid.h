#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// One frame in grey at full size and at halves, shared by everything that works on the frame:
// each half is built the first time it is asked for, once per frame however many targets use it.
// Level k pixel (x, y) lies at (x, y) · 2^k in the full frame (every second pixel centre is kept).
class FramePyramid {
public:
    static constexpr int MAX_LEVELS = 4;

    FramePyramid() = default;
    explicit FramePyramid(const ::cv::Mat& grey);

    // Level 0 is the frame itself; `level` is clamped to 0 … MAX_LEVELS - 1.
    const ::cv::Mat& Level(int level);
    ::cv::Size Size() const { return _levels.empty() ? ::cv::Size() : _levels[0].size(); }

private:
    std::vector<::cv::Mat> _levels;
};

}  // namespace tracking::cv
