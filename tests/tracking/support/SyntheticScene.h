#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/targets/TrackerData.h"

namespace tracking_test {

// Synthetic pictures with known geometry, for the tracker tests and the benchmark.

// A printed-card-like picture: random shapes, lines and letters on a light ground (BGR).
::cv::Mat MakeCard(uint64_t seed, ::cv::Size size = {400, 280});
// A desk-like background: soft wood grain with some clutter (BGR).
::cv::Mat MakeDesk(uint64_t seed, ::cv::Size size = {640, 480});

// Where a card lies: centre in frame pixels, width in frame pixels when seen face on, in-plane
// rotation, and tilt (turning away about the frame's horizontal axis, then the vertical one).
struct Placement {
    ::cv::Point2f centre{320, 240};
    float width = 300;
    float rotationDegrees = 0;
    float tiltXDegrees = 0;
    float tiltYDegrees = 0;
};

// The homography from card pixels to frame pixels for a placement, as a pinhole camera with a
// 60° horizontal field of view sees it.
::cv::Matx33d PlacementHomography(::cv::Size card, ::cv::Size frame, const Placement& placement);

struct DrawnCard {
    const ::cv::Mat* image = nullptr;  // BGR
    ::cv::Matx33d homography;          // card pixels to frame pixels
};

struct Look {
    double noise = 0.0;  // standard deviation of added noise, grey levels
    double blur = 0.0;   // Gaussian blur sigma, pixels
    double gain = 1.0;   // brightness multiplier
    double offset = 0.0;
    uint64_t seed = 7;
    // An occluding grey rectangle drawn last (empty: none).
    ::cv::Rect occluder;
};

// The desk with the cards warped on (later ones on top), then blur, light and noise.
::cv::Mat Render(const ::cv::Mat& desk, const std::vector<DrawnCard>& cards, const Look& look);

// Card corners (top-left, top-right, bottom-right, bottom-left) in frame pixels.
std::array<::cv::Point2f, 4> Corners(const ::cv::Matx33d& homography, ::cv::Size card);
// Largest distance between corresponding corners.
double CornerError(const std::array<::cv::Point2f, 4>& a, const std::array<::cv::Point2f, 4>& b);

// Tracker data built from a card picture (fails the test on error).
tracking::cv::TrackerData BuildTarget(const ::cv::Mat& card, const std::string& name,
                                      float widthMm = 100.0f);
// The homography from the card picture to its tracker data's reference image.
::cv::Matx33d CardToReference(::cv::Size card, const tracking::cv::TrackerData& data);

}  // namespace tracking_test

namespace tracking_test {

// Where the four corners of a flat card of `width` x `height` metres lie in the camera's space
// (engine convention: x right, y up, camera looking down -z), found from their true image
// positions by OpenCV's iterative PnP: a pose reference that shares no code with the tracker's.
std::array<::cv::Point3f, 4> TrueCornersInSpace(const std::array<::cv::Point2f, 4>& corners,
                                                const tracking::cv::CameraIntrinsics& intrinsics,
                                                double width, double height);

}  // namespace tracking_test
