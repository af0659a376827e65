#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include <opencv2/core.hpp>

namespace tracking::cv {

// Finds a camera's focal length from the cards it sees, for cameras that do not tell it (a
// browser gives none). A flat card of known shape seen under perspective pins the focal length
// down: its homography H = K [r1 r2 t] must have r1 and r2 at right angles and of equal length,
// which, with square pixels and the principal point at the picture's centre, leaves one unknown,
// 1/f^2. Each card in each frame gives an estimate when it is tilted enough for the perspective
// to show; the estimate is the median of those of the last seconds, so a badly tracked frame
// moves it little. Until enough frames agree there is none, and the caller keeps its default.
class FocalLengthEstimator {
public:
    struct Settings {
        double minTiltDegrees = 15.0;  // a card seen straighter gives no estimate
        double windowSeconds = 4.0;    // estimates older than this are forgotten
        size_t minSamples = 12;        // estimates needed before Estimate() says anything
    };

    FocalLengthEstimator() = default;
    explicit FocalLengthEstimator(Settings settings) : _settings(settings) {}

    // One card in one frame: `homography` maps the card's reference picture (square pixels) to
    // the frame's pixels; `frame` is the frame's size, `seconds` its time. Returns the focal length
    // (pixels) this card alone gives, or nothing when it gives none (seen too straight, or
    // impossible).
    std::optional<double> Add(const ::cv::Matx33d& homography, ::cv::Size frame, double seconds);

    // The focal length in pixels of frames of the last size added; nothing until enough agreed.
    std::optional<double> Estimate() const;
    size_t Samples() const { return _samples.size(); }
    // Forgets everything (a new camera, or another zoom).
    void Reset() { _samples.clear(); }

private:
    struct Sample {
        double focal;
        double seconds;
    };
    Settings _settings;
    std::deque<Sample> _samples;
    ::cv::Size _frame;
};

}  // namespace tracking::cv
