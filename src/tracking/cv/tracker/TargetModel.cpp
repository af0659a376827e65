/*
 * Turns loaded tracker data into the read-only tables that detection and alignment work from. The
 * constructor flattens the features of all levels into one point list and one descriptor matrix,
 * then builds a halving image pyramid with trackable points. It ends with BuildSparseLevels, which
 * resizes the reference in half-octave steps. LevelFor later picks from the halving pyramid by
 * apparent size.
 */
#include "tracking/cv/tracker/TargetModel.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking::cv {

TargetModel::TargetModel(TrackerData data, std::string id)
    : _data(std::move(data)), _id(std::move(id)) {
    // Descriptor row r must belong to _featurePoints[r], because the detector indexes points by
    // matched row. This needs one descriptor row per point in each level.
    for (const FeatureLevel& level : _data.levels) {
        for (const ::cv::KeyPoint& point : level.points) {
            _featurePoints.push_back(point.pt);
        }
        if (!level.descriptors.empty()) {
            _descriptors.push_back(level.descriptors);
        }
    }
    const float w = static_cast<float>(_data.reference.cols);
    const float h = static_cast<float>(_data.reference.rows);
    _corners = {::cv::Point2f(0, 0), ::cv::Point2f(w, 0), ::cv::Point2f(w, h), ::cv::Point2f(0, h)};

    // Reference pyramid by halves, down to about 48 pixels on the short side.
    ::cv::Mat image = _data.reference;
    double scale = 1.0;
    while (true) {
        ReferenceLevel level;
        level.scale = scale;
        level.image = image;
        ::cv::Scalar mean, deviation;
        ::cv::meanStdDev(image, mean, deviation);
        level.mean = mean[0];
        level.deviation = deviation[0];
        ::cv::buildOpticalFlowPyramid(image, level.alignPyramid,
                                      ::cv::Size(ALIGN_WINDOW, ALIGN_WINDOW),
                                      ALIGN_PYRAMID_LEVELS - 1, true);
        const int margin = ALIGN_WINDOW / 2 + 2;
        ::cv::Mat mask = ::cv::Mat::zeros(image.size(), CV_8UC1);
        // The margin is 9 pixels, so a level 18 pixels or less on a side keeps an all-zero mask
        // and gets no points.
        if (image.cols > 2 * margin && image.rows > 2 * margin) {
            mask(::cv::Rect(margin, margin, image.cols - 2 * margin, image.rows - 2 * margin))
                .setTo(255);
        }
        const double minDistance = std::max(4.0, std::min(image.cols, image.rows) / 12.0);
        ::cv::goodFeaturesToTrack(image, level.points, 80, 0.01, minDistance, mask, 5);
        _levels.push_back(std::move(level));
        // Tested after the push, so even a tiny reference yields one level. A short side of 400
        // gives 400, 200, 100 and 50.
        if (std::min(image.cols, image.rows) < 96) {
            break;
        }
        ::cv::Mat half;
        ::cv::pyrDown(image, half);
        image = half;
        scale *= 0.5;  // pyrDown keeps every second pixel centre: level x = reference x / 2
    }
    BuildSparseLevels();
}

namespace {

// Sparse templates down to about this many pixels on the short side.
constexpr int MIN_SPARSE_SIDE = 40;

}  // namespace

void TargetModel::BuildSparseLevels() {
    const ::cv::Mat& reference = _data.reference;
    if (reference.empty()) {
        return;
    }
    for (int i = 0;; ++i) {
        const double scale = std::pow(0.5, 0.5 * i);
        const ::cv::Size size(static_cast<int>(std::lround(reference.cols * scale)),
                              static_cast<int>(std::lround(reference.rows * scale)));
        // Level 0 is exempt, so a small reference still gets a template.
        if (i > 0 && std::min(size.width, size.height) < MIN_SPARSE_SIDE) {
            break;
        }
        ::cv::Mat image = reference;
        if (i > 0) {
            ::cv::resize(reference, image, size, 0, 0, ::cv::INTER_AREA);
        }
        // Pixel centres as resize places them: level x = (x + 0.5) · sx - 0.5.
        const double sx = static_cast<double>(size.width) / reference.cols;
        const double sy = static_cast<double>(size.height) / reference.rows;
        SparseLevel level;
        // Rounding can make sx and sy differ slightly (101×50 halves to 51×25), hence the
        // geometric mean.
        level.scale = std::sqrt(sx * sy);
        level.fromReference = ::cv::Matx33d(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
        for (size_t b = 0; b < BLUR_SIGMAS.size(); ++b) {
            level.sparse[b] = SparseTemplate(image, BLUR_SIGMAS[b]);
        }
        _sparseLevels.push_back(std::move(level));
    }
}

const TargetModel::ReferenceLevel& TargetModel::LevelFor(
    double framePixelsPerReferencePixel) const {
    size_t chosen = 0;
    for (size_t i = 0; i < _levels.size(); ++i) {
        // Levels run from large to small, so the last match is the smallest. For 0.3 the threshold
        // is 0.15, which picks scale 0.25 over 0.125. If none qualifies, the full-size level 0 is
        // used.
        if (_levels[i].scale >= framePixelsPerReferencePixel * 0.5 &&
            _levels[i].points.size() >= 12) {
            chosen = i;
        }
    }
    return _levels[chosen];
}

}  // namespace tracking::cv
