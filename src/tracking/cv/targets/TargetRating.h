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

    static TargetRating Rate(const ::cv::Mat& image);
};

}  // namespace tracking::cv
