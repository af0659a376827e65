#include "tracking/cv/camera/VirtualMotionPath.h"

#include <algorithm>
#include <cmath>

namespace tracking::cv {

namespace {

constexpr double TWO_PI = 2.0 * CV_PI;
// How far from looking straight down a phone held over the cards looks.
constexpr double HELD_TILT_DEGREES = 50.0;
// A portrait frame (the phone upright): the width of each of several cards, and the band of the
// frame that the held path shares out between the cards (each card low in its share, so that its
// dinosaur stands up into the room above it), as shares of the frame.
constexpr double PORTRAIT_WIDTH_FRACTION = 0.58;
constexpr double HELD_PORTRAIT_TOP = 0.05;
constexpr double HELD_PORTRAIT_ROOM = 0.8;
// The virtual camera's field of view along the long side of its picture, unless told otherwise.
constexpr double DEFAULT_FOV_DEGREES = 60.0;

// 0 -> 1 -> 0 over one period, smooth at both ends.
double Swing(double seconds, double period, double phase = 0.0) {
    // With phase 0 and a period of 8 s this is 0 at 0 s, 0.5 at 2 s, 1 at 4 s and 0 again at 8 s.
    return 0.5 - 0.5 * std::cos(TWO_PI * seconds / period + phase);
}

// The clamp holds 0 before the ramp and 1 after it, and the slope is zero at both ends, so a move
// starts and stops without a jerk.
double SmoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

}  // namespace

const char* VirtualMotionName(VirtualMotion motion) {
    switch (motion) {
        case VirtualMotion::Static:
            return "static";
        case VirtualMotion::SlowPan:
            return "pan";
        case VirtualMotion::Rotate:
            return "rotate";
        case VirtualMotion::Tilt:
            return "tilt";
        case VirtualMotion::Scale:
            return "scale";
        case VirtualMotion::LeaveAndReturn:
            return "leave";
        case VirtualMotion::Tour:
            return "tour";
        case VirtualMotion::Held:
            return "held";
    }
    return "tour";
}

// Compares with VirtualMotionName, so the spellings live in one place; a new motion must join this
// list as well as that switch. The match is exact, and `motion` is left alone when nothing fits.
bool ParseVirtualMotion(const std::string& name, VirtualMotion& motion) {
    for (VirtualMotion m :
         {VirtualMotion::Static, VirtualMotion::SlowPan, VirtualMotion::Rotate, VirtualMotion::Tilt,
          VirtualMotion::Scale, VirtualMotion::LeaveAndReturn, VirtualMotion::Tour,
          VirtualMotion::Held}) {
        if (name == VirtualMotionName(m)) {
            motion = m;
            return true;
        }
    }
    return false;
}

VirtualMotionPath::VirtualMotionPath(VirtualMotion motion, int cardCount, ::cv::Size frameSize,
                                     double speed, uint64_t seed)
    : _motion(motion), _cardCount(std::max(1, cardCount)), _frameSize(frameSize), _speed(speed) {
    ::cv::RNG rng(seed ^ 0x9a7c3e11d2b4f605ull);
    // Drawn in card order, so under one seed a card keeps its phase when more cards are added.
    for (int i = 0; i < _cardCount; ++i) {
        _phase.push_back(rng.uniform(0.0, TWO_PI));
    }
}

// Cards side by side across a landscape frame, one above the other in a portrait one, each a
// little turned, none overlapping.
VirtualCardPose VirtualMotionPath::BasePose(int card) const {
    VirtualCardPose p;
    const double w = _frameSize.width, h = _frameSize.height;
    if (Portrait()) {
        p.centre = {w * 0.5, h * (card + 0.5) / _cardCount};
        p.widthFraction = _cardCount == 1 ? 0.6 : PORTRAIT_WIDTH_FRACTION;
    } else {
        p.centre = {w * (card + 0.5) / _cardCount, h * 0.5};
        p.widthFraction = _cardCount == 1 ? 0.5 : 0.8 / (_cardCount + 0.1);
    }
    p.roll = (card % 2 == 0 ? 0.06 : -0.09);
    p.tilt = 0.12;
    p.tiltAxis = 0.3 + card;
    return p;
}

VirtualCardPose VirtualMotionPath::PoseAt(int card, double seconds) const {
    const double t = seconds * _speed;
    const double phase = _phase[static_cast<size_t>(card) % _phase.size()];
    const double w = _frameSize.width, h = _frameSize.height;
    const double single = _cardCount == 1 ? 1.0 : 0.0;
    VirtualCardPose p = BasePose(card);
    switch (_motion) {
        case VirtualMotion::Static:
            break;
        case VirtualMotion::SlowPan:
            p.centre.x += w * (0.06 + 0.08 * single) * std::sin(TWO_PI * t / 10.0 + phase);
            p.centre.y += h * 0.12 * std::sin(TWO_PI * t / 7.0 + phase * 0.7);
            p.roll += 0.15 * std::sin(TWO_PI * t / 12.0 + phase);
            break;
        case VirtualMotion::Rotate:
            p.widthFraction *= 0.85;
            p.roll = TWO_PI * t / 8.0 + phase;
            break;
        case VirtualMotion::Tilt:
            p.widthFraction *= 0.9;
            p.tilt = (60.0 * CV_PI / 180.0) * Swing(t, 6.0, 0.3 * phase);
            p.tiltAxis = TWO_PI * t / 20.0 + phase;
            break;
        case VirtualMotion::Scale: {
            const double top = _cardCount == 1 ? 1.0 : p.widthFraction;
            p.widthFraction = 0.2 + (top - 0.2) * Swing(t, 8.0);
            if (_cardCount == 1) {
                p.tilt = 0.0;
            }
            break;
        }
        case VirtualMotion::LeaveAndReturn: {
            // Out to the nearer side between 1.5 s and 3 s, back between 4.5 s and 6 s.
            const double c = std::fmod(t, 6.0);
            const double out = SmoothStep((c - 1.5) / 1.5) - SmoothStep((c - 4.5) / 1.5);
            const double side = (p.centre.x < 0.5 * w) && _cardCount > 1 ? -1.0 : 1.0;
            const double edge = side > 0 ? w - p.centre.x : p.centre.x;
            p.centre.x += side * out * (edge + 0.8 * p.widthFraction * w);
            break;
        }
        case VirtualMotion::Held:
            // The phone looks down at the table at a slant from the cards' lower edge, so the
            // far edge of each card is the top one; a hand sways it a little.
            p.tilt =
                -(HELD_TILT_DEGREES * CV_PI / 180.0) + 0.04 * std::sin(TWO_PI * t / 7.0 + phase);
            p.tiltAxis = 0.0;
            p.roll = (card % 2 == 0 ? 0.05 : -0.05) + 0.03 * std::sin(TWO_PI * t / 9.0 + phase);
            if (Portrait()) {
                p.centre.y =
                    h * (HELD_PORTRAIT_TOP + HELD_PORTRAIT_ROOM * (card + 0.66) / _cardCount) +
                    h * 0.01 * std::sin(TWO_PI * t / 5.0 + phase);
                // A card high in a tall picture is seen at a flatter slant than one low in it
                // (the line of sight to it rises): each is turned so that it is seen at the
                // held slant from where the camera looks at it (by the default lens).
                const double focal = 0.5 * h / std::tan(0.5 * DEFAULT_FOV_DEGREES * CV_PI / 180.0);
                p.tilt -= std::atan((p.centre.y - 0.5 * h) / focal);
            } else {
                p.centre.y = h * 0.52 + h * 0.015 * std::sin(TWO_PI * t / 5.0 + phase);
            }
            break;
        case VirtualMotion::Tour:
            p.centre.x += w * (0.04 + 0.06 * single) * std::sin(TWO_PI * t / 13.0 + phase);
            p.centre.y += h * 0.1 * std::sin(TWO_PI * t / 9.0 + phase);
            p.widthFraction *= 0.75 + 0.35 * Swing(t, 11.0, phase);
            p.roll += 0.5 * std::sin(TWO_PI * t / 15.0 + phase);
            p.tilt = (35.0 * CV_PI / 180.0) * Swing(t, 9.0, phase);
            p.tiltAxis = TWO_PI * t / 25.0 + phase;
            break;
    }
    return p;
}

::cv::Matx33d VirtualMotionPath::Homography(const VirtualCardPose& pose, ::cv::Size cardSize,
                                            const CameraIntrinsics& k, ::cv::Size frameSize) {
    // Card plane in units of the card width, centred on the card: X right, Y down, Z = 0.
    const double w = cardSize.width, aspect = static_cast<double>(cardSize.height) / w;
    // Moves the middle of the card image to the origin. Both axes are divided by the width, which
    // keeps the aspect ratio.
    const ::cv::Matx33d pixelsToCard(1.0 / w, 0, -0.5, 0, 1.0 / w, -0.5 * aspect, 0, 0, 1);

    // Distance at which the card, facing the camera, is widthFraction of the frame wide.
    const double z = k.fx / (pose.widthFraction * frameSize.width);
    // Puts the centre on the viewing ray through pose.centre at depth z, so roll and tilt turn the
    // card about a point that stays fixed in the image.
    const ::cv::Vec3d centre((pose.centre.x - k.cx) * z / k.fx, (pose.centre.y - k.cy) * z / k.fy,
                             z);
    auto rotZ = [](double a) {
        const double c = std::cos(a), s = std::sin(a);
        return ::cv::Matx33d(c, -s, 0, s, c, 0, 0, 0, 1);
    };
    const double c = std::cos(pose.tilt), s = std::sin(pose.tilt);
    const ::cv::Matx33d rotX(1, 0, 0, 0, c, -s, 0, s, c);
    // Read from right to left: the card is first rolled in its own plane, then tilted about the
    // image direction tiltAxis. Swapping the two would make the tilt direction turn with the roll.
    const ::cv::Matx33d r = rotZ(pose.tiltAxis) * rotX * rotZ(-pose.tiltAxis) * rotZ(pose.roll);

    // Card points have Z = 0, so the third column of the rotation drops out and the projection
    // becomes an invertible 3x3 matrix unless the card is seen edge-on.
    const ::cv::Matx33d extrinsic(r(0, 0), r(0, 1), centre[0], r(1, 0), r(1, 1), centre[1], r(2, 0),
                                  r(2, 1), centre[2]);
    const ::cv::Matx33d kMatrix(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
    ::cv::Matx33d h = kMatrix * extrinsic * pixelsToCard;
    // Scaling does not change where points land. The divisor is the depth of card pixel (0,0),
    // which must not be zero.
    return h * (1.0 / h(2, 2));
}

std::array<::cv::Point2f, 4> VirtualMotionPath::Corners(const ::cv::Matx33d& h,
                                                        ::cv::Size cardSize) {
    const double w = cardSize.width, hh = cardSize.height;
    const ::cv::Vec3d pts[4] = {{0, 0, 1}, {w, 0, 1}, {w, hh, 1}, {0, hh, 1}};
    std::array<::cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i) {
        // The third coordinate varies over a tilted card, so each corner needs its own division.
        const ::cv::Vec3d p = h * pts[i];
        out[i] = ::cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    return out;
}

}  // namespace tracking::cv
