#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/targets/TrackerData.h"
#include "tracking/cv/tracker/SparseTemplate.h"

namespace tracking::cv {

// A loaded target made ready for tracking: its features in one table for matching, and a pyramid
// of its reference image with points to align on each level, and sparse templates of the reference
// at half-octave steps for the frame-to-frame alignment.
class TargetModel {
public:
    // Window and pyramid depth of the alignment on the reference levels.
    static constexpr int ALIGN_WINDOW = 15;
    static constexpr int ALIGN_PYRAMID_LEVELS = 3;

    struct ReferenceLevel {
        double scale = 1.0;                   // level size / reference size
        ::cv::Mat image;                      // 8-bit grey
        double mean = 0.0, deviation = 0.0;   // of its grey values
        std::vector<::cv::Mat> alignPyramid;  // for the alignment, with derivatives
        std::vector<::cv::Point2f> points;    // well-textured points, level pixels
    };

    TargetModel(TrackerData data, std::string id);

    const std::string& Name() const { return _data.name; }
    const std::string& Id() const { return _id; }
    const TrackerData& Data() const { return _data; }

    // All features of all levels: positions in reference pixels and descriptors, row by row.
    const std::vector<::cv::Point2f>& FeaturePoints() const { return _featurePoints; }
    const ::cv::Mat& Descriptors() const { return _descriptors; }

    const std::vector<ReferenceLevel>& Levels() const { return _levels; }
    // The level to align on when one reference pixel covers `framePixelsPerReferencePixel`
    // frame pixels: the smallest level with at least half the frame's resolution.
    const ReferenceLevel& LevelFor(double framePixelsPerReferencePixel) const;

    // Blur steps of the sparse templates (Gaussian sigma in level pixels): camera pictures range
    // from sharp to soft (focus, motion), and a template aligns best on frames as soft as itself.
    static constexpr int BLUR_STEPS = 4;
    static constexpr std::array<double, BLUR_STEPS> BLUR_SIGMAS = {0.0, 0.8, 1.4, 2.0};

    // The reference at sizes a half octave apart (largest first) for the frame-to-frame
    // alignment, at each blur step; `fromReference` maps reference pixels to the level's pixels.
    struct SparseLevel {
        double scale = 1.0;  // level size / reference size
        ::cv::Matx33d fromReference = ::cv::Matx33d::eye();
        std::array<SparseTemplate, BLUR_STEPS> sparse;
    };
    const std::vector<SparseLevel>& SparseLevels() const { return _sparseLevels; }

    // Reference corners (0,0), (W,0), (W,H), (0,H): top-left, top-right, bottom-right, bottom-left.
    const std::array<::cv::Point2f, 4>& Corners() const { return _corners; }
    ::cv::Size ReferenceSize() const { return _data.reference.size(); }

private:
    void BuildSparseLevels();

    TrackerData _data;
    std::string _id;
    std::vector<::cv::Point2f> _featurePoints;
    ::cv::Mat _descriptors;
    std::vector<ReferenceLevel> _levels;
    std::vector<SparseLevel> _sparseLevels;
    std::array<::cv::Point2f, 4> _corners;
};

}  // namespace tracking::cv
