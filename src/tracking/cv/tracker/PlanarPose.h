#pragma once

#include <array>
#include <optional>

#include <glm/mat4x4.hpp>
#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"

namespace tracking::cv {

// The pose of a flat card from its four corners in a frame, by planar PnP (IPPE), returned in the
// engine's coordinates (see tracking/FoundTarget.h: right-handed, metres, camera looking down -Z,
// card centre at the origin, card in the X-Z plane, +Y out of the printed face).
class PlanarPose {
public:
    // Horizontal field of view assumed when nothing better is known.
    static constexpr double DEFAULT_FIELD_OF_VIEW_DEGREES = 60.0;

    // Intrinsics of a camera with the default field of view, for frames of `size`.
    static CameraIntrinsics DefaultIntrinsics(::cv::Size size);

    explicit PlanarPose(CameraIntrinsics intrinsics) : _intrinsics(std::move(intrinsics)) {}

    // The smallest card, in square pixels of the frame, that a pose is given for.
    static constexpr double MIN_AREA_PIXELS = 16.0;

    // `corners`: top-left, top-right, bottom-right, bottom-left of the card in frame pixels;
    // `width`, `height`: the card's size in metres. `previous` (optional) breaks IPPE's two-fold
    // ambiguity in favour of the solution nearer the last pose when both fit equally well.
    // No pose for corners that cannot be a card seen from its printed side (see Plausible).
    std::optional<glm::mat4> Estimate(const std::array<::cv::Point2f, 4>& corners, double width,
                                      double height,
                                      const std::optional<glm::mat4>& previous = {}) const;

    const CameraIntrinsics& Intrinsics() const { return _intrinsics; }

    // Whether `corners` can be a card seen from its printed side: finite, a convex quadrilateral
    // turning clockwise on the screen (a crossed, folded, collinear or mirrored one cannot),
    // of at least MIN_AREA_PIXELS.
    static bool Plausible(const std::array<::cv::Point2f, 4>& corners);

    // The conversions between OpenCV's camera frame (x right, y down, z forward; card points
    // (x, y, 0) with y towards the bottom edge) and the engine's.
    static glm::mat4 ToEngine(const ::cv::Matx33d& rotation, const ::cv::Vec3d& translation);

private:
    CameraIntrinsics _intrinsics;
};

}  // namespace tracking::cv
