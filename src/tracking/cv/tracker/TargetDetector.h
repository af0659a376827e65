#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/tracker/FeatureExtractor.h"
#include "tracking/cv/tracker/TargetModel.h"

namespace tracking::cv {

// Finds targets in a frame with no prior: binary features of the frame (on a small pyramid) are
// matched against every candidate target with a ratio test, a homography is fitted by RANSAC and
// checked (enough inliers, a convex, not too small, not mirrored outline), then refined to
// sub-pixel accuracy against the reference and verified by its similarity.
class TargetDetector {
public:
    struct Settings {
        int frameFeatures = 850;
        float ratio = 0.8f;  // best match must be this much closer than the second best
        int minInliers = 15;
        double minSimilarity = 0.35;  // normalised cross-correlation after refinement
    };
    struct Detection {
        size_t target = 0;         // index into the candidates
        ::cv::Matx33d homography;  // reference pixels to frame pixels, refined
        int matches = 0;           // matches passing the ratio test
        int inliers = 0;           // RANSAC inliers
        double similarity = 0.0;
    };

    TargetDetector();
    explicit TargetDetector(const Settings& settings);

    // `candidates[i]` null: skipped. `mask` (optional, 8-bit, frame size): 0 where no features are
    // looked for (e.g. over targets already tracked).
    std::vector<Detection> Detect(const ::cv::Mat& frameGrey,
                                  const std::vector<const TargetModel*>& candidates,
                                  const ::cv::Mat& mask = {}) const;

    // Whether four frame corners make an outline a real card can have.
    static bool PlausibleOutline(const std::array<::cv::Point2f, 4>& corners, ::cv::Size frame);

private:
    Settings _settings;
    FeatureExtractor _extractor;
};

}  // namespace tracking::cv
