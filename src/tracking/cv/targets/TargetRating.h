#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/targets/TargetTrial.h"
#include "tracking/cv/targets/TrackerData.h"

namespace tracking::cv {

// How well a card image will track, from 0 (not at all) to 5 (very well), read from what the
// tracker itself makes of it (TargetTrial: views of the card as a camera meets them, detected and
// followed as the app does), with the reasons for a weak result in plain words.
struct TargetRating {
    int score = 0;
    std::vector<std::string> reasons;  // one short sentence per problem; empty for a 5

    // Measurements behind the score.
    int features = 0;       // binary features in the tracker data, all levels
    double contrast = 0.0;  // standard deviation of the reference's grey values
    double success = 0.0;   // share of the trial's views found and followed
    double error = 0.0;     // median corner error in the trial, frame pixels
    TargetTrial::Result trial;

    // Below this the tracker cannot use the card: it is refused.
    static constexpr int MIN_USABLE_SCORE = 2;

    // Builds the tracker data of `image` (any 8-bit image) and rates it.
    static TargetRating Rate(const ::cv::Mat& image);
    // Rates tracker data as the builder made it.
    static TargetRating Rate(const TrackerData& data);
    // Whether the tracker can use a target made from the image.
    bool Trackable() const { return score >= MIN_USABLE_SCORE; }
    // "rating 1/5: it is not found from afar (...); it is not found in dim light: ..."
    std::string Summary() const;
};

}  // namespace tracking::cv
