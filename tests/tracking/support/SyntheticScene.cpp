/*
 * Draws repeatable test pictures and works out the true geometry to hold results against.
 * PlacementHomography turns a pose into a mapping from card to frame pixels, and Render uses such
 * mappings to lay cards on a desk before it degrades the picture. Corners and CornerError turn
 * mappings into corner points and measure how far two sets lie apart. BuildTarget makes the
 * tracker data for a card, CardToReference links card pixels to that data's reference image, and
 * TrueCornersInSpace recovers 3D corners from image corners. Randomness comes from seeds passed in
 * by the caller.
 */
#include "support/SyntheticScene.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "tracking/cv/targets/TargetBuilder.h"

namespace tracking_test {

::cv::Mat MakeCard(uint64_t seed, ::cv::Size size) {
    ::cv::RNG rng(seed);
    ::cv::Mat card(size, CV_8UC3, ::cv::Scalar(225, 235, 240));
    // One draw per statement throughout: the order in which a call's arguments are evaluated is
    // the compiler's choice, and a seed must give the same card whatever compiler built the test.
    auto colour = [&] {
        // The upper bound of uniform is exclusive, so each channel is 0 to 255. The Scalar below
        // takes them in OpenCV's blue, green, red order.
        const int red = rng.uniform(0, 256);
        const int green = rng.uniform(0, 256);
        const int blue = rng.uniform(0, 256);
        return ::cv::Scalar(blue, green, red);
    };
    const int area = size.width * size.height;
    // One shape for every 1500 pixels, so the density does not depend on the size: 600 x 400 gives
    // 160 shapes.
    for (int i = 0; i < area / 1500; ++i) {
        const int cy = rng.uniform(0, size.height);
        const int cx = rng.uniform(0, size.width);
        const ::cv::Point c(cx, cy);
        // The max keeps the range from being empty on narrow cards. A width of 630 gives radii
        // from 4 to 69.
        const int r = rng.uniform(4, std::max(6, size.width / 9));
        switch (rng.uniform(0, 4)) {
            case 0: {
                // A thickness of -1 fills the circle, 2 draws an outline.
                const int thickness = rng.uniform(0, 2) ? -1 : 2;
                ::cv::circle(card, c, r, colour(), thickness, ::cv::LINE_AA);
                break;
            }
            case 1:
                ::cv::rectangle(card, c, c + ::cv::Point(r, r * 2 / 3), colour(), -1);
                break;
            case 2: {
                const int thickness = rng.uniform(1, 4);
                const ::cv::Scalar ink = colour();
                const int dy = rng.uniform(-r, r);
                const int dx = rng.uniform(-r, r);
                ::cv::line(card, c, c + ::cv::Point(dx, dy) * 2, ink, thickness, ::cv::LINE_AA);
                break;
            }
            default: {
                const std::string letters = "DINOSAURTREX";
                std::string word;
                for (int k = 0; k < 3; ++k) {
                    // There are 12 letters and the bound is exclusive, so the index stays within 0
                    // to 11.
                    word += letters[static_cast<size_t>(rng.uniform(0, 12))];
                }
                ::cv::putText(card, word, c, ::cv::FONT_HERSHEY_SIMPLEX, r / 25.0 + 0.4, colour(),
                              2, ::cv::LINE_AA);
            }
        }
    }
    ::cv::rectangle(card, {0, 0}, {size.width - 1, size.height - 1}, ::cv::Scalar(30, 30, 30), 3);
    return card;
}

::cv::Mat MakeDesk(uint64_t seed, ::cv::Size size) {
    ::cv::RNG rng(seed);
    ::cv::Mat desk(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Wavy stripes about 126 pixels apart, bent by the inner sine. The grain stays within
            // 18 either way, so blue runs from 52 to 88 and red from 132 to 168, and nothing
            // saturates.
            const double grain = 18.0 * std::sin(x * 0.05 + 3.0 * std::sin(y * 0.013));
            desk.at<::cv::Vec3b>(y, x) = ::cv::Vec3b(::cv::saturate_cast<uint8_t>(70 + grain),
                                                     ::cv::saturate_cast<uint8_t>(110 + grain),
                                                     ::cv::saturate_cast<uint8_t>(150 + grain));
        }
    }
    for (int i = 0; i < 6; ++i) {
        const int cy = rng.uniform(0, size.height);
        const int cx = rng.uniform(0, size.width);
        const int radius = rng.uniform(10, 40);
        ::cv::circle(desk, {cx, cy}, radius, ::cv::Scalar(60, 80, 100), -1, ::cv::LINE_AA);
    }
    ::cv::GaussianBlur(desk, desk, {0, 0}, 1.5);
    return desk;
}

::cv::Matx33d PlacementHomography(::cv::Size card, ::cv::Size frame, const Placement& p) {
    // Focal length in pixels for a horizontal view of 60 degrees: a frame 640 wide gives 320 /
    // tan(30°), about 554.
    const double f = 0.5 * frame.width / std::tan(30.0 * std::numbers::pi / 180.0);
    const double rad = std::numbers::pi / 180.0;
    // Card in metres-like units: width 1, centred; camera at distance so the face-on width is
    // p.width pixels.
    const double aspect = static_cast<double>(card.height) / card.width;
    // A card one unit wide appears f / distance pixels wide, solved here for the distance: 554 /
    // 280 is about 1.98. p.width must not be zero.
    const double distance = f / p.width;
    const double c = std::cos(p.rotationDegrees * rad), s = std::sin(p.rotationDegrees * rad);
    const ::cv::Matx33d rz(c, -s, 0, s, c, 0, 0, 0, 1);
    const double cx = std::cos(p.tiltXDegrees * rad), sx = std::sin(p.tiltXDegrees * rad);
    const ::cv::Matx33d rx(1, 0, 0, 0, cx, -sx, 0, sx, cx);
    const double cy = std::cos(p.tiltYDegrees * rad), sy = std::sin(p.tiltYDegrees * rad);
    const ::cv::Matx33d ry(cy, 0, sy, 0, 1, 0, -sy, 0, cy);
    // Read from right to left: the card turns in its own plane first, then tilts about x, then
    // about y. Another order gives another pose for the same angles.
    const ::cv::Matx33d rotation = ry * rx * rz;
    // Projects p.centre back to the chosen depth. The card rotates about its own middle, so that
    // middle lands on p.centre whatever the angles.
    const ::cv::Vec3d centre((p.centre.x - frame.width / 2.0) * distance / f,
                             (p.centre.y - frame.height / 2.0) * distance / f, distance);
    std::vector<::cv::Point2f> from, to;
    const double w = card.width, h = card.height;
    const ::cv::Point2d cardCorners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The card is flat, so its four projected corners determine the homography completely.
    for (const ::cv::Point2d& corner : cardCorners) {
        const ::cv::Vec3d local(corner.x / w - 0.5, (corner.y / h - 0.5) * aspect, 0.0);
        const ::cv::Vec3d camera = rotation * local + centre;
        from.emplace_back(static_cast<float>(corner.x), static_cast<float>(corner.y));
        // Perspective division, which needs each corner in front of the camera, with a positive
        // depth. A large width combined with a strong tilt brings the near edge closest to that
        // limit.
        to.emplace_back(static_cast<float>(f * camera[0] / camera[2] + frame.width / 2.0),
                        static_cast<float>(f * camera[1] / camera[2] + frame.height / 2.0));
    }
    return ::cv::Matx33d(::cv::getPerspectiveTransform(from, to));
}

::cv::Mat Render(const ::cv::Mat& desk, const std::vector<DrawnCard>& cards, const Look& look) {
    ::cv::Mat frame = desk.clone();
    // Drawn in list order, so a later card covers an earlier one.
    for (const DrawnCard& card : cards) {
        ::cv::Mat warped, mask;
        ::cv::warpPerspective(*card.image, warped, card.homography, frame.size(),
                              ::cv::INTER_LINEAR, ::cv::BORDER_CONSTANT);
        ::cv::Mat ones(card.image->size(), CV_8UC1, ::cv::Scalar(255));
        ::cv::warpPerspective(ones, mask, card.homography, frame.size(), ::cv::INTER_LINEAR,
                              ::cv::BORDER_CONSTANT);
        // Blend the anti-aliased edge.
        for (int y = 0; y < frame.rows; ++y) {
            const uint8_t* m = mask.ptr<uint8_t>(y);
            const auto* src = warped.ptr<::cv::Vec3b>(y);
            auto* dst = frame.ptr<::cv::Vec3b>(y);
            for (int x = 0; x < frame.cols; ++x) {
                if (m[x] == 255) {
                    dst[x] = src[x];
                } else if (m[x] > 0) {
                    for (int k = 0; k < 3; ++k) {
                        dst[x][k] = static_cast<uint8_t>(
                            (src[x][k] * m[x] + dst[x][k] * (255 - m[x])) / 255);
                    }
                }
            }
        }
    }
    // The occluder is in frame pixels and comes before blur, gain and noise, so it goes through
    // them like the rest of the picture.
    if (look.occluder.area() > 0) {
        ::cv::rectangle(frame, look.occluder, ::cv::Scalar(90, 120, 170), -1);
    }
    if (look.blur > 0.0) {
        ::cv::GaussianBlur(frame, frame, {0, 0}, look.blur);
    }
    if (look.gain != 1.0 || look.offset != 0.0) {
        frame.convertTo(frame, CV_8U, look.gain, look.offset);
    }
    // Added last, so that the blur does not smooth the noise away and the gain does not scale it.
    if (look.noise > 0.0) {
        ::cv::Mat noise(frame.size(), CV_16SC3);
        ::cv::RNG rng(look.seed);
        rng.fill(noise, ::cv::RNG::NORMAL, 0.0, look.noise);
        ::cv::Mat wide;
        // Noise can be negative and sums can pass 255, hence the signed 16-bit sum. Converting
        // back saturates: 250 + 10 becomes 255 instead of wrapping round to 4.
        frame.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(frame, CV_8UC3);
    }
    return frame;
}

// Gives the corners in the order top left, top right, bottom right, bottom left, as the card
// itself has them, even when the mapping turns it.
std::array<::cv::Point2f, 4> Corners(const ::cv::Matx33d& h, ::cv::Size card) {
    std::array<::cv::Point2f, 4> out;
    const double w = card.width, hh = card.height;
    const ::cv::Vec3d pts[4] = {{0, 0, 1}, {w, 0, 1}, {w, hh, 1}, {0, hh, 1}};
    for (int i = 0; i < 4; ++i) {
        const ::cv::Vec3d p = h * pts[i];
        // Homogeneous coordinates: only the ratios to p[2] are pixel positions.
        out[static_cast<size_t>(i)] =
            ::cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    return out;
}

// The largest distance between corners of the same index, so both sets must start at the same
// corner and run the same way round.
double CornerError(const std::array<::cv::Point2f, 4>& a, const std::array<::cv::Point2f, 4>& b) {
    double worst = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        worst = std::max(worst, static_cast<double>(std::hypot(a[i].x - b[i].x, a[i].y - b[i].y)));
    }
    return worst;
}

tracking::cv::TrackerData BuildTarget(const ::cv::Mat& card, const std::string& name,
                                      float widthMm) {
    tracking::cv::TrackerData data;
    std::string error;
    if (!tracking::cv::TargetBuilder::Build(card, name, widthMm, data, error)) {
        // Throwing stops the test at once, with the builder's reason, instead of letting it go on
        // with unusable data.
        throw std::runtime_error("cannot build target " + name + ": " + error);
    }
    return data;
}

::cv::Matx33d CardToReference(::cv::Size card, const tracking::cv::TrackerData& data) {
    // Each axis has its own scale, as the two ratios need not be quite equal. A card 600 wide with
    // a reference 300 wide gives 0.5.
    const double sx = static_cast<double>(data.reference.cols) / card.width;
    const double sy = static_cast<double>(data.reference.rows) / card.height;
    return ::cv::Matx33d(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

}  // namespace tracking_test

namespace tracking_test {

// Solves for the card's pose from its image corners, then moves the card's own corners into space.
// The corners must come in the order that Corners gives them, and the result is in the unit of
// width and height.
std::array<::cv::Point3f, 4> TrueCornersInSpace(const std::array<::cv::Point2f, 4>& corners,
                                                const tracking::cv::CameraIntrinsics& intrinsics,
                                                double width, double height) {
    const float w = static_cast<float>(width / 2), h = static_cast<float>(height / 2);
    // OpenCV's card plane: x right, y towards the bottom edge; top-left corner first.
    const std::vector<::cv::Point3f> card = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    const std::vector<::cv::Point2f> image(corners.begin(), corners.end());
    const ::cv::Matx33d k(intrinsics.fx, 0, intrinsics.cx, 0, intrinsics.fy, intrinsics.cy, 0, 0,
                          1);
    ::cv::Vec3d rvec, tvec;
    ::cv::solvePnP(card, image, k, intrinsics.distortion, rvec, tvec, false,
                   ::cv::SOLVEPNP_ITERATIVE);
    ::cv::Matx33d r;
    ::cv::Rodrigues(rvec, r);
    std::array<::cv::Point3f, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        const ::cv::Vec3d p = r * ::cv::Vec3d(card[i].x, card[i].y, card[i].z) + tvec;
        // OpenCV's camera has y down and z forward; the result has y up and z backward, so (10,
        // 20, 300) becomes (10, -20, -300) and a card in front of the camera has negative z.
        out[i] = {static_cast<float>(p[0]), static_cast<float>(-p[1]), static_cast<float>(-p[2])};
    }
    return out;
}

}  // namespace tracking_test
