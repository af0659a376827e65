#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// How well a card image will track, from 0 (not at all) to 5 (very well), with the reasons that
// cost points.
struct TargetRating {
    int score = 0;
    std::vector<std::string> reasons;  // one short sentence per problem; empty for a 5

    // Measurements behind the score.
    int features = 0;             // binary features found on the full-size reference
    double coverage = 0.0;        // share of the 6×6 grid cells holding a feature
    double contrast = 0.0;        // standard deviation of the grey values
    double repetitiveness = 0.0;  // share of features with a near-identical twin elsewhere

    // Fewer features than this and the detector cannot find the card at all.
    static constexpr int MIN_TRACKABLE_FEATURES = 60;

    static TargetRating Rate(const ::cv::Mat& image);
    // Whether a target made from the image can be found at all.
    bool Trackable() const { return features >= MIN_TRACKABLE_FEATURES; }
    // "rating 1/5: too few features (...); low contrast (...)"
    std::string Summary() const;
};

}  // namespace tracking::cv
