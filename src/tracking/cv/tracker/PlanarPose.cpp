/*
 * Turns four card corners into a camera-space pose. Estimate first rejects corner sets or sizes
 * that cannot give a pose, then lets OpenCV's IPPE solver propose solutions for a flat rectangle
 * centred on the origin. Solutions behind the camera are dropped, the rest are converted to engine
 * axes, and reprojection error picks one unless a previous pose settles a close call. Nothing is
 * remembered between calls, so the caller supplies that previous pose.
 */
#include "tracking/cv/tracker/PlanarPose.h"

#include <cmath>
#include <numbers>

#include <opencv2/calib3d.hpp>

namespace tracking::cv {

CameraIntrinsics PlanarPose::DefaultIntrinsics(::cv::Size size) {
    CameraIntrinsics intrinsics;
    // Dividing by 360 rather than 180 halves the angle while converting to radians; at 60 degrees
    // a 640-pixel-wide frame gets a focal length of about 554.
    const double halfAngle = DEFAULT_FIELD_OF_VIEW_DEGREES * std::numbers::pi / 360.0;
    intrinsics.fx = intrinsics.fy = 0.5 * size.width / std::tan(halfAngle);
    intrinsics.cx = 0.5 * size.width;
    intrinsics.cy = 0.5 * size.height;
    return intrinsics;
}

glm::mat4 PlanarPose::ToEngine(const ::cv::Matx33d& r, const ::cv::Vec3d& t) {
    // engine camera = C · opencv camera, C = diag(1, -1, -1);
    // opencv card = A · engine card, A maps (X, Y, Z) to (X, Z, -Y).
    const ::cv::Matx33d c(1, 0, 0, 0, -1, 0, 0, 0, -1);
    const ::cv::Matx33d a(1, 0, 0, 0, 0, 1, 0, -1, 0);
    // The translation needs no card-side change, since both card frames share their origin; (0.1,
    // 0.2, 0.5) becomes (0.1, -0.2, -0.5).
    const ::cv::Matx33d rotation = c * r * a;
    const ::cv::Vec3d translation = c * t;
    glm::mat4 pose(1.0f);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            // glm indexes by column first, OpenCV by row first, hence the swapped indices.
            pose[col][row] = static_cast<float>(rotation(row, col));
        }
        pose[3][col] = static_cast<float>(translation[col]);
    }
    return pose;
}

bool PlanarPose::Plausible(const std::array<::cv::Point2f, 4>& corners) {
    for (const ::cv::Point2f& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
    }
    // Seen from its printed side, top-left, top-right, bottom-right, bottom-left turn the same way
    // at every corner (clockwise on the screen, y pointing down): a convex quadrilateral.
    double area = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        const ::cv::Point2d a = corners[i], b = corners[(i + 1) % 4], c = corners[(i + 2) % 4];
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Strict, so collinear or repeated corners, whose turn is zero, fail too.
        if (!(turn > 0.0)) {
            return false;
        }
        // Shoelace sum, twice the area: a 4 by 4 pixel square adds up to 32 and just passes.
        area += a.x * b.y - b.x * a.y;
    }
    return 0.5 * area >= MIN_AREA_PIXELS;
}

std::optional<glm::mat4> PlanarPose::Estimate(const std::array<::cv::Point2f, 4>& corners,
                                              double width, double height,
                                              const std::optional<glm::mat4>& previous) const {
    if (!Plausible(corners) || !(width > 0.0) || !(height > 0.0)) {
        return std::nullopt;
    }
    const float hw = static_cast<float>(width / 2), hh = static_cast<float>(height / 2);
    // Same order as the image corners, with y growing towards the bottom edge; IPPE requires
    // coplanar points.
    const std::vector<::cv::Point3f> object = {
        {-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const std::vector<::cv::Point2f> image(corners.begin(), corners.end());
    const ::cv::Matx33d k(_intrinsics.fx, 0, _intrinsics.cx, 0, _intrinsics.fy, _intrinsics.cy, 0,
                          0, 1);
    const ::cv::Mat distortion = _intrinsics.distortion.empty()
                                     ? ::cv::Mat()
                                     : ::cv::Mat(_intrinsics.distortion, true).reshape(1, 1);
    std::vector<::cv::Mat> rotations, translations;
    std::vector<double> errors;
    try {
        ::cv::solvePnPGeneric(object, image, k, distortion, rotations, translations, false,
                              ::cv::SOLVEPNP_IPPE, ::cv::noArray(), ::cv::noArray(), errors);
    } catch (const ::cv::Exception&) {
        return std::nullopt;
    }
    std::optional<glm::mat4> best;
    double bestScore = 0.0;
    for (size_t i = 0; i < rotations.size(); ++i) {
        ::cv::Matx33d r;
        ::cv::Rodrigues(rotations[i], r);
        const ::cv::Vec3d t(translations[i]);
        if (!(t[2] > 0.0) || !std::isfinite(t[2])) {
            continue;  // behind the camera
        }
        const glm::mat4 pose = ToEngine(r, t);
        double score = i < errors.size() ? errors[i] : 0.0;
        // OpenCV returns the solutions by rising error, so the first is the reference: with an
        // error of 0.2, a second below 0.45 counts as close.
        if (previous && i > 0 && score < 2.0 * errors[0] + 0.05) {
            // Close call between the two IPPE solutions: prefer the one that turned least.
            auto turn = [&](const glm::mat4& m) {
                double dot = 0.0;
                for (int c = 0; c < 3; ++c) {
                    for (int r2 = 0; r2 < 3; ++r2) {
                        dot += m[c][r2] * (*previous)[c][r2];
                    }
                }
                // Equals 2 - 2 cos(angle) between the two rotations: 0 when they match, 2 at a
                // quarter turn.
                return 3.0 - dot;
            };
            if (best && turn(pose) < turn(*best)) {
                best = pose;
            }
            continue;
        }
        if (!best || score < bestScore) {
            best = pose;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace tracking::cv
