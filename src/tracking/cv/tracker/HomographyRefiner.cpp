/*
 * Improves a rough homography by repeatedly warping the frame into the reference, measuring how
 * far points still shift there, and refitting on the shifted points. Refine drives the loop:
 * ScaleAt picks the reference level, Similarity scores the warp, and CornerDistance measures each
 * step and decides when to stop early. Project carries points between the coordinate systems
 * throughout. The result keeps the starting homography unless the loop settles or runs to its end.
 */
#include "tracking/cv/tracker/HomographyRefiner.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking::cv {

::cv::Point2f Project(const ::cv::Matx33d& h, ::cv::Point2f p) {
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    // A point on the horizon line (w near 0) has no finite image; it maps to (0, 0) instead of
    // dividing by zero.
    const double inv = std::abs(w) > 1e-12 ? 1.0 / w : 0.0;
    return {static_cast<float>((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) * inv),
            static_cast<float>((h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) * inv)};
}

// Measures the stretch by stepping one pixel in x and in y and projecting both steps: a homography
// that doubles x and halves y gives 2.
double HomographyRefiner::ScaleAt(const ::cv::Matx33d& h, ::cv::Point2f p) {
    const ::cv::Point2f c = Project(h, p);
    const ::cv::Point2f dx = Project(h, p + ::cv::Point2f(1, 0)) - c;
    const ::cv::Point2f dy = Project(h, p + ::cv::Point2f(0, 1)) - c;
    // The larger stretch decides: the reference level must stay at least as fine as the frame in
    // every direction.
    return std::max(std::hypot(dx.x, dx.y), std::hypot(dy.x, dy.y));
}

double HomographyRefiner::CornerDistance(const ::cv::Matx33d& a, const ::cv::Matx33d& b,
                                         const TargetModel& model) {
    double worst = 0.0;
    for (const ::cv::Point2f& corner : model.Corners()) {
        const ::cv::Point2f d = Project(a, corner) - Project(b, corner);
        worst = std::max(worst, static_cast<double>(std::hypot(d.x, d.y)));
    }
    return worst;
}

namespace {

// Normalised cross-correlation of two same-size 8-bit images, on every second pixel of every
// second row (plenty for a yes/no on the alignment, and four times cheaper).
double Similarity(const ::cv::Mat& a, const ::cv::Mat& b) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    size_t n = 0;
    for (int y = 0; y < a.rows; y += 2) {
        const uint8_t* pa = a.ptr<uint8_t>(y);
        const uint8_t* pb = b.ptr<uint8_t>(y);
        int64_t ra = 0, rb = 0, raa = 0, rbb = 0, rab = 0;
        for (int x = 0; x < a.cols; x += 2) {
            const int va = pa[x], vb = pb[x];
            ra += va;
            rb += vb;
            raa += va * va;
            rbb += vb * vb;
            rab += va * vb;
        }
        sa += ra;
        sb += rb;
        saa += raa;
        sbb += rbb;
        sab += rab;
        n += static_cast<size_t>((a.cols + 1) / 2);
    }
    if (n == 0) {
        return 0.0;
    }
    const double ma = sa / n, mb = sb / n;
    const double va = saa / n - ma * ma, vb = sbb / n - mb * mb;
    // A flat image has no variance to divide by; it scores 0, the same as no correlation.
    if (va < 1e-6 || vb < 1e-6) {
        return 0.0;
    }
    return (sab / n - ma * mb) / std::sqrt(va * vb);
}

}  // namespace

HomographyRefiner::Result HomographyRefiner::Refine(const ::cv::Mat& frame,
                                                    const TargetModel& model,
                                                    const ::cv::Matx33d& start, int iterations,
                                                    int pyramidLevels, double settled) {
    Result result;
    result.homography = start;
    const ::cv::Size reference = model.ReferenceSize();
    const ::cv::Point2f centre(reference.width * 0.5f, reference.height * 0.5f);
    const ::cv::Size window(TargetModel::ALIGN_WINDOW, TargetModel::ALIGN_WINDOW);
    const int maxLevel = std::clamp(pyramidLevels, 1, TargetModel::ALIGN_PYRAMID_LEVELS) - 1;
    ::cv::Matx33d h = start;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        const double scale = ScaleAt(h, centre);
        if (!std::isfinite(scale) || scale < 1e-3) {
            return result;
        }
        const TargetModel::ReferenceLevel& level = model.LevelFor(scale);
        // A level at half size has scale 0.5, so its points are doubled to reach reference pixels
        // before h takes them into the frame.
        const double toReference = 1.0 / level.scale;
        const ::cv::Matx33d levelToFrame =
            h * ::cv::Matx33d(toReference, 0, 0, 0, toReference, 0, 0, 0, 1);

        // Keep the points whose neighbourhood lies inside the frame.
        const float margin = static_cast<float>(TargetModel::ALIGN_WINDOW);
        std::vector<::cv::Point2f> from, to;
        for (const ::cv::Point2f& p : level.points) {
            const ::cv::Point2f q = Project(levelToFrame, p);
            if (q.x >= margin && q.y >= margin && q.x < frame.cols - margin &&
                q.y < frame.rows - margin) {
                from.push_back(p);
            }
        }
        // Leaving here, as at the other early returns, gives back the start homography with ok
        // false, even if earlier iterations had moved h.
        if (from.size() < 8) {
            return result;
        }

        ::cv::Mat warped;
        ::cv::warpPerspective(frame, warped, levelToFrame, level.image.size(),
                              ::cv::INTER_LINEAR | ::cv::WARP_INVERSE_MAP, ::cv::BORDER_REPLICATE);
        // Match the warped frame's brightness and contrast to the reference.
        ::cv::Scalar meanWarp, devWarp;
        ::cv::meanStdDev(warped, meanWarp, devWarp);
        // With a reference mean of 120 and deviation of 40, a warp at 100 and 20 gets gain 2 and
        // offset -80, so 100 becomes 120. A nearly constant warp is left as it is, since the gain
        // would become huge.
        if (devWarp[0] > 1e-3) {
            const double gain = level.deviation / devWarp[0];
            warped.convertTo(warped, CV_8U, gain, level.mean - gain * meanWarp[0]);
        }
        // Scored before this iteration's step, so the reported value belongs to the homography the
        // iteration began with.
        result.similarity = Similarity(level.image, warped);

        to = from;
        std::vector<uint8_t> status;
        std::vector<float> error;
        // Only the first step has to pull in from further away; later ones start sub-pixel close.
        ::cv::calcOpticalFlowPyrLK(
            level.alignPyramid, warped, from, to, status, error, window,
            iteration == 0 ? maxLevel : 0,
            ::cv::TermCriteria(::cv::TermCriteria::COUNT | ::cv::TermCriteria::EPS, 20, 0.01),
            ::cv::OPTFLOW_USE_INITIAL_FLOW);

        std::vector<::cv::Point2f> referencePoints, framePoints;
        // A shift beyond the window size at the coarsest level used counts as a lost point: with
        // maxLevel 2 the first step allows four windows, later steps one.
        const float limit =
            static_cast<float>(TargetModel::ALIGN_WINDOW * (1 << (iteration == 0 ? maxLevel : 0)));
        for (size_t i = 0; i < from.size(); ++i) {
            const ::cv::Point2f d = to[i] - from[i];
            if (!status[i] || std::abs(d.x) > limit || std::abs(d.y) > limit) {
                continue;
            }
            referencePoints.push_back(from[i] * static_cast<float>(toReference));
            // The flow was measured in the warped image, so its end point goes through
            // levelToFrame to become a frame position.
            framePoints.push_back(Project(levelToFrame, to[i]));
        }
        result.tried = static_cast<int>(from.size());
        if (referencePoints.size() < 8) {
            return result;
        }
        std::vector<uint8_t> inliers;
        // The tolerance is 1.5 reference pixels expressed in frame pixels, but at least 1: scale 2
        // gives 3, scale 0.5 gives 1 rather than 0.75.
        const double threshold = std::max(1.0, 1.5 * scale);
        ::cv::Mat fitted = ::cv::findHomography(referencePoints, framePoints, ::cv::RANSAC,
                                                threshold, inliers, 500, 0.995);
        if (fitted.empty()) {
            return result;
        }
        const ::cv::Matx33d next(fitted);
        result.inliers = static_cast<int>(std::count(inliers.begin(), inliers.end(), 1));
        result.correction = CornerDistance(h, next, model);
        h = next;
        if (result.correction < settled) {
            break;
        }
    }
    result.homography = h;
    // Needs 30 % of the tried points and at least 8: 40 tried require 12, 20 tried require 8
    // rather than 6. Both counts come from the last iteration.
    result.ok = result.inliers >= std::max(8, result.tried * 3 / 10);
    return result;
}

}  // namespace tracking::cv
