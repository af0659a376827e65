#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/camera/VirtualCameraOptions.h"

namespace tracking::cv {

// Where one card is at one moment, in terms a path is easy to write in.
struct VirtualCardPose {
    ::cv::Point2d centre;        // image of the card's centre, in pixels of the unzoomed frame
    double widthFraction = 0.5;  // card width over frame width if it faced the camera
    double roll = 0.0;           // turn in the card's plane, radians
    double tilt = 0.0;           // tilt away from the camera, radians
    double tiltAxis = 0.0;       // direction in the image of the axis it tilts about, radians
};

// The motion paths of the virtual camera, and the projection of a posed card into the frame. The
// cards are framed for the frame's shape: side by side in a landscape frame, one above the other
// in a portrait one.
class VirtualMotionPath {
public:
    VirtualMotionPath() = default;
    VirtualMotionPath(VirtualMotion motion, int cardCount, ::cv::Size frameSize, double speed,
                      uint64_t seed);

    VirtualCardPose PoseAt(int card, double seconds) const;

    // Maps card-image pixels to frame pixels (OpenCV pixel coordinates: pixel centres at integers)
    // for a card image of `cardSize` at `pose`, seen by a pinhole camera `k` (distortion is not
    // drawn). The card's physical size does not matter: `widthFraction` sets its distance.
    static ::cv::Matx33d Homography(const VirtualCardPose& pose, ::cv::Size cardSize,
                                    const CameraIntrinsics& k, ::cv::Size frameSize);

    // Top-left, top-right, bottom-right, bottom-left: H * (0,0), (w,0), (w,h), (0,h).
    static std::array<::cv::Point2f, 4> Corners(const ::cv::Matx33d& h, ::cv::Size cardSize);

private:
    VirtualCardPose BasePose(int card) const;
    bool Portrait() const { return _frameSize.height > _frameSize.width; }

    VirtualMotion _motion = VirtualMotion::Static;
    int _cardCount = 1;
    ::cv::Size _frameSize{640, 480};
    double _speed = 1.0;
    std::vector<double> _phase;  // per card, from the seed
};

}  // namespace tracking::cv
