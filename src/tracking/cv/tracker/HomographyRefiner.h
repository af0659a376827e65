#pragma once

#include <opencv2/core.hpp>

#include "tracking/cv/tracker/TargetModel.h"

namespace tracking::cv {

// Sub-pixel refinement of a target's homography against its reference image: the frame is
// warped into the reference (on the pyramid level that matches the target's size in the frame),
// the textured points of that level are aligned by pyramidal Lucas-Kanade between the reference
// and the warped frame, and the homography is refitted from the aligned points. Because it
// always aligns on the reference, it does not drift.
class HomographyRefiner {
public:
    struct Result {
        bool ok = false;
        ::cv::Matx33d homography;  // reference pixels to frame pixels
        int tried = 0;             // points aligned
        int inliers = 0;           // points that agree with the refitted homography
        double similarity = 0.0;   // normalised cross-correlation of reference and warped frame
        double correction = 0.0;   // how far the last step moved the corners, frame pixels
    };

    // `pyramidLevels`: alignment pyramid levels used (1 to TargetModel::ALIGN_PYRAMID_LEVELS);
    // more levels pull in from further away. Stops early once a step moves the corners less than
    // `settled` frame pixels.
    static Result Refine(const ::cv::Mat& frameGrey, const TargetModel& model,
                         const ::cv::Matx33d& homography, int iterations, int pyramidLevels,
                         double settled = 0.02);

    // Frame pixels covered by one reference pixel at the target's centre.
    static double ScaleAt(const ::cv::Matx33d& homography, ::cv::Point2f point);
    // Largest distance between the corners projected by `a` and by `b`.
    static double CornerDistance(const ::cv::Matx33d& a, const ::cv::Matx33d& b,
                                 const TargetModel& model);
};

::cv::Point2f Project(const ::cv::Matx33d& homography, ::cv::Point2f point);

}  // namespace tracking::cv
