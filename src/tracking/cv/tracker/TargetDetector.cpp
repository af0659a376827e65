#include "tracking/cv/tracker/TargetDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include "tracking/cv/tracker/HammingMatcher.h"
#include "tracking/cv/tracker/HomographyRefiner.h"

namespace tracking::cv {

namespace {

FeatureExtractor::Settings FrameFeatureSettings(const TargetDetector::Settings& settings) {
    FeatureExtractor::Settings extractor;
    extractor.maxFeatures = settings.frameFeatures;
    extractor.levels = 2;
    extractor.levelScale = 1.41421356f;
    extractor.gridCells = 8;
    extractor.fastThreshold = 12;
    return extractor;
}

// RANSAC samples needed so that, if at least `minInliers` of the `matches` agree on one homography,
// one sample of four is all theirs with probability `confidence`. A fit with fewer inliers is
// refused anyway, so sampling beyond that only searches for a fit that could not be kept: on a
// card that is not in view, its few chance matches would otherwise take all `cap` samples.
int SamplesNeeded(int matches, int minInliers, double confidence, int floor, int cap) {
    const double share = std::min(1.0, static_cast<double>(minInliers) / std::max(matches, 1));
    const double allInliers = std::pow(share, 4.0);
    if (allInliers >= 1.0) {
        return floor;
    }
    const double samples = std::log(1.0 - confidence) / std::log(1.0 - allInliers);
    return std::clamp(static_cast<int>(std::ceil(samples)), floor, cap);
}

double Cross(::cv::Point2f o, ::cv::Point2f a, ::cv::Point2f b) {
    return static_cast<double>(a.x - o.x) * (b.y - o.y) -
           static_cast<double>(a.y - o.y) * (b.x - o.x);
}

}  // namespace

TargetDetector::TargetDetector() : TargetDetector(Settings{}) {}

TargetDetector::TargetDetector(const Settings& settings)
    : _settings(settings), _extractor(FrameFeatureSettings(settings)) {}

bool TargetDetector::PlausibleOutline(const std::array<::cv::Point2f, 4>& c, ::cv::Size frame) {
    // Same turning direction at every corner (convex, not mirrored: image y points down, so a
    // card seen from its front turns clockwise, which is a positive cross product here).
    for (int i = 0; i < 4; ++i) {
        if (Cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]) <= 0.0) {
            return false;
        }
    }
    const double area = 0.5 * std::abs(Cross(c[0], c[1], c[2]) + Cross(c[0], c[2], c[3]));
    if (area < 24.0 * 24.0) {
        return false;
    }
    // Opposite sides may differ by perspective, but not beyond what a 75° tilt gives.
    auto length = [&](int i) {
        const ::cv::Point2f d = c[(i + 1) % 4] - c[i];
        return std::hypot(d.x, d.y);
    };
    for (int i = 0; i < 2; ++i) {
        const double a = length(i), b = length(i + 2);
        if (std::min(a, b) < 8.0 || std::max(a, b) > 6.0 * std::min(a, b)) {
            return false;
        }
    }
    // Not absurdly far outside the frame.
    const double limit = 2.0 * std::max(frame.width, frame.height);
    for (const ::cv::Point2f& p : c) {
        if (std::abs(p.x) > limit || std::abs(p.y) > limit) {
            return false;
        }
    }
    return true;
}

std::vector<TargetDetector::Detection> TargetDetector::Detect(
    const ::cv::Mat& frame, const std::vector<const TargetModel*>& candidates,
    const ::cv::Mat& mask) const {
    std::vector<Detection> found;
    std::vector<::cv::KeyPoint> points;
    ::cv::Mat descriptors;
    _extractor.Extract(frame, points, descriptors, mask);
    if (descriptors.rows < _settings.minInliers) {
        return found;
    }
    std::vector<HammingMatcher::Match> matches;
    for (size_t t = 0; t < candidates.size(); ++t) {
        const TargetModel* model = candidates[t];
        if (model == nullptr || model->Descriptors().rows < 2) {
            continue;
        }
        HammingMatcher::Match2(descriptors, model->Descriptors(), matches);
        std::vector<::cv::Point2f> referencePoints, framePoints;
        for (size_t q = 0; q < matches.size(); ++q) {
            const HammingMatcher::Match& match = matches[q];
            if (match.best >= 0 && match.bestDistance < _settings.ratio * match.secondDistance &&
                match.bestDistance < 80) {
                referencePoints.push_back(model->FeaturePoints()[static_cast<size_t>(match.best)]);
                framePoints.push_back(points[q].pt);
            }
        }
        if (static_cast<int>(referencePoints.size()) < _settings.minInliers) {
            continue;
        }
        std::vector<uint8_t> inlierMask;
        const int samples = SamplesNeeded(static_cast<int>(referencePoints.size()),
                                          _settings.minInliers, 0.9999, 50, 1000);
        ::cv::Mat fitted = ::cv::findHomography(referencePoints, framePoints, ::cv::USAC_MAGSAC,
                                                4.0, inlierMask, samples, 0.995);
        if (fitted.empty()) {
            continue;
        }
        const int inliers = static_cast<int>(std::count(inlierMask.begin(), inlierMask.end(), 1));
        if (inliers < _settings.minInliers) {
            continue;
        }
        ::cv::Matx33d h(fitted);
        std::array<::cv::Point2f, 4> corners;
        for (int i = 0; i < 4; ++i) {
            corners[static_cast<size_t>(i)] = Project(h, model->Corners()[static_cast<size_t>(i)]);
        }
        if (!PlausibleOutline(corners, frame.size())) {
            continue;
        }
        HomographyRefiner::Result refined =
            HomographyRefiner::Refine(frame, *model, h, 4, TargetModel::ALIGN_PYRAMID_LEVELS);
        if (!refined.ok || refined.similarity < _settings.minSimilarity) {
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            corners[static_cast<size_t>(i)] =
                Project(refined.homography, model->Corners()[static_cast<size_t>(i)]);
        }
        if (!PlausibleOutline(corners, frame.size())) {
            continue;
        }
        Detection detection;
        detection.target = t;
        detection.homography = refined.homography;
        detection.matches = static_cast<int>(referencePoints.size());
        detection.inliers = inliers;
        detection.similarity = refined.similarity;
        found.push_back(detection);
    }
    return found;
}

}  // namespace tracking::cv
