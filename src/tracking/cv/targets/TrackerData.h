#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// Binary features of the reference image at one scale of its pyramid.
struct FeatureLevel {
    float scale = 1.0f;                  // size of this level / size of the reference image
    std::vector<::cv::KeyPoint> points;  // positions in reference-image pixels (level 0)
    ::cv::Mat descriptors;               // one 32-byte binary descriptor per point (CV_8U, n × 32)
};

// One image target as stored in a tracker data file: what the card looks like and how big it is.
struct TrackerData {
    std::string name;      // target name, e.g. "trex"
    float widthMm = 0.0f;  // physical width of the printed reference image
    ::cv::Mat reference;   // 8-bit grey reference image (CV_8UC1)
    std::vector<FeatureLevel> levels;

    // Physical size of one reference pixel, in metres.
    double MetresPerPixel() const { return widthMm / 1000.0 / reference.cols; }
    size_t FeatureCount() const;
};

}  // namespace tracking::cv
