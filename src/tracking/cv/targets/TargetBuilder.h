#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "tracking/cv/targets/TrackerData.h"

namespace tracking::cv {

// Makes the tracker data of a card from its image: a grey reference image of at most
// MAX_REFERENCE_SIDE pixels a side and binary features at LEVELS scales, a half octave apart.
class TargetBuilder {
public:
    static constexpr int MAX_REFERENCE_SIDE = 640;
    static constexpr int MIN_REFERENCE_SIDE = 64;
    static constexpr int LEVELS = 6;

    // `image`: any 8-bit image (grey, BGR or BGRA). False with `error` for an unusable image.
    static bool Build(const ::cv::Mat& image, const std::string& name, float widthMm,
                      TrackerData& data, std::string& error);
    // The grey reference image the builder makes from a card image.
    static ::cv::Mat MakeReference(const ::cv::Mat& image);
    // Features of one level of a reference image, positions in reference pixels.
    static FeatureLevel ExtractLevel(const ::cv::Mat& reference, float scale, int levelIndex);
};

}  // namespace tracking::cv
