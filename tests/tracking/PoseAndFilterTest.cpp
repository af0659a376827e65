/*
 * Checks the pose computed from four card corners and the filter that smooths a value over time.
 * The pose tests project a card with OpenCV's camera model, pass the corners to the estimator and
 * compare the result with the known pose or project it back. A table of impossible quads must
 * yield no pose, with a small but proper card as the counterpart. The filter tests feed
 * time-stamped samples in order, since each output depends on the samples before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <glm/glm.hpp>
#include <opencv2/calib3d.hpp>

#include "tracking/ScriptedTracking.h"
#include "tracking/cv/tracker/OneEuroFilter.h"
#include "tracking/cv/tracker/PlanarPose.h"

namespace {

using tracking::cv::CameraIntrinsics;
using tracking::cv::OneEuroFilter;
using tracking::cv::PlanarPose;

// Projects card corners (card 0.1 m × 0.07 m) of an OpenCV-frame pose into the image.
std::array<::cv::Point2f, 4> Project(const CameraIntrinsics& k, const ::cv::Vec3d& rvec,
                                     const ::cv::Vec3d& tvec) {
    // The card is centred on the origin in the z = 0 plane, with corners listed top-left,
    // top-right, bottom-right, bottom-left. projectPoints keeps that order, and Estimate is given
    // the corners in it.
    const std::vector<::cv::Point3f> object = {
        {-0.05f, -0.035f, 0}, {0.05f, -0.035f, 0}, {0.05f, 0.035f, 0}, {-0.05f, 0.035f, 0}};
    std::vector<::cv::Point2f> image;
    const ::cv::Matx33d camera(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
    ::cv::projectPoints(object, rvec, tvec, camera, ::cv::noArray(), image);
    return {image[0], image[1], image[2], image[3]};
}

TEST(PlanarPose, ACardFacingTheCameraHasTheEngineConventionPose) {
    const CameraIntrinsics k = PlanarPose::DefaultIntrinsics({640, 480});
    // Half the width over the tangent of half the view angle: 320 / tan(30°) is about 554.3 px, a
    // horizontal view of 60°.
    EXPECT_NEAR(k.fx, 320.0 / std::tan(M_PI / 6.0), 1e-9);
    const auto corners = Project(k, {0, 0, 0}, {0.02, -0.01, 0.3});
    const auto pose = PlanarPose(k).Estimate(corners, 0.1, 0.07);
    ASSERT_TRUE(pose.has_value());
    // OpenCV's (x right, y down, z forward) becomes (x right, y up, z backward).
    const glm::mat4 expected = tracking::ScriptedTracking::FacingCamera({0.02f, 0.01f, -0.3f});
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // glm indexes by column first, so column 3 holds the translation; a transposed matrix
            // would fail here.
            EXPECT_NEAR((*pose)[c][r], expected[c][r], 1e-4) << "column " << c << " row " << r;
        }
    }
}

TEST(PlanarPose, RecoversATiltedTurnedCardAndItsCornersReprojectBack) {
    // The principal point is deliberately not (320, 240), so an estimator that assumed the middle
    // of a 640x480 image would miss the corners.
    const CameraIntrinsics k{500, 500, 330, 235, {}};
    const ::cv::Vec3d rvec(0.6, -0.3, 0.9), tvec(-0.03, 0.02, 0.25);
    const auto corners = Project(k, rvec, tvec);
    const auto pose = PlanarPose(k).Estimate(corners, 0.1, 0.07);
    ASSERT_TRUE(pose.has_value());
    // Card corner (-w/2, 0, -h/2) in card space is the image's top-left corner.
    const glm::vec4 topLeft = *pose * glm::vec4(-0.05f, 0.0f, -0.035f, 1.0f);
    ASSERT_LT(topLeft.z, 0.0f) << "in front of the camera";
    // The pose looks along -Z, so depth is -z, and v needs a minus because y points up while image
    // rows count down. A point (0.03, 0.02, -0.25) lands at u = 500*0.03/0.25 + 330 = 390 and v =
    // 235 - 40 = 195.
    const double u = k.fx * topLeft.x / -topLeft.z + k.cx;
    const double v = -k.fy * topLeft.y / -topLeft.z + k.cy;
    EXPECT_NEAR(u, corners[0].x, 1e-3);
    EXPECT_NEAR(v, corners[0].y, 1e-3);
    // A determinant of 1 rules out a mirrored result, which would give -1, and a uniformly scaled
    // one.
    EXPECT_NEAR(glm::determinant(glm::mat3(*pose)), 1.0f, 1e-5f);
    // +Y (out of the printed face) points towards the camera side.
    const glm::vec3 up = glm::mat3(*pose) * glm::vec3(0, 1, 0);
    // The camera sits at the origin, so topLeft is also the viewing ray to that corner. A negative
    // dot product means the face normal points against the ray, so the printed side is visible.
    EXPECT_LT(glm::dot(up, glm::vec3(topLeft)), 0.0f);
}

// Corners that cannot be a card seen from its printed side get no pose at all.
struct DegenerateCase {
    const char* name;
    std::array<::cv::Point2f, 4> corners;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) {
    *os << c.name;
}

// Comparisons such as < and > are false for NaN, so a test of the form "reject if smaller than the
// limit" would let it through.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Neither size nor winding alone sorts these out. TwoCornersTogether is still a triangle of 15000
// px², and Folded has a positive area of 9500 px², but its third corner lies inside the triangle
// of the other three. Crossed and AllOnALine have a signed area of zero, and Speck is a
// well-formed square of only 9 px².
const DegenerateCase kDegenerate[] = {
    {"Collapsed", {{{100, 100}, {100, 100}, {100, 100}, {100, 100}}}},
    {"TwoCornersTogether", {{{100, 100}, {100, 100}, {300, 250}, {100, 250}}}},
    {"AllOnALine", {{{100, 100}, {200, 150}, {300, 200}, {400, 250}}}},
    {"Crossed", {{{100, 100}, {300, 100}, {100, 250}, {300, 250}}}},
    {"SeenFromBehind", {{{300, 100}, {100, 100}, {100, 250}, {300, 250}}}},
    {"Folded", {{{100, 100}, {300, 100}, {200, 120}, {100, 250}}}},
    {"Speck", {{{100, 100}, {103, 100}, {103, 103}, {100, 103}}}},
    {"NotANumber", {{{100, 100}, {300, 100}, {300, NaN}, {100, 250}}}},
};

class PlanarPoseDegenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(PlanarPoseDegenerate, GivesNoPose) {
    const CameraIntrinsics k = PlanarPose::DefaultIntrinsics({640, 480});
    EXPECT_FALSE(PlanarPose(k).Estimate(GetParam().corners, 0.1, 0.07).has_value());
}

INSTANTIATE_TEST_SUITE_P(Corners, PlanarPoseDegenerate, ::testing::ValuesIn(kDegenerate),
                         [](const auto& info) { return std::string(info.param.name); });

// Lower bound to the Speck case: 10x7 px must pass where 3x3 px must not, so the size limit has to
// lie between them.
TEST(PlanarPose, ASmallButRealCardStillGetsItsPose) {
    const CameraIntrinsics k = PlanarPose::DefaultIntrinsics({640, 480});
    EXPECT_TRUE(PlanarPose(k)
                    .Estimate({{{100, 100}, {110, 100}, {110, 107}, {100, 107}}}, 0.1, 0.07)
                    .has_value());
}

TEST(OneEuroFilter, PassesTheFirstSampleAndHoldsAConstant) {
    OneEuroFilter filter;
    EXPECT_DOUBLE_EQ(filter.Filter(5.0, 0.0), 5.0);
    for (int i = 1; i < 10; ++i) {
        EXPECT_DOUBLE_EQ(filter.Filter(5.0, i / 30.0), 5.0);
    }
    // After a reset the next sample counts as the first again, so -2.0 comes out unblended with
    // the earlier 5.0.
    filter.Reset();
    EXPECT_DOUBLE_EQ(filter.Filter(-2.0, 1.0), -2.0);
}

TEST(OneEuroFilter, SmoothsNoiseWhenStillAndFollowsFastMotion) {
    OneEuroFilter::Settings settings{1.0, 0.5, 1.0};
    // Each filter keeps its own history, so the two signals need separate instances.
    OneEuroFilter still(settings), moving(settings);
    ::cv::RNG rng(3);
    double rawSpread = 0.0, smoothSpread = 0.0, lag = 0.0;
    for (int i = 0; i < 300; ++i) {
        const double t = i / 30.0;
        const double noise = rng.gaussian(0.3);
        const double out = still.Filter(100.0 + noise, t);
        // The first 30 samples, one second, are left out to let the filter settle. Both sums cover
        // the same 270 samples, so their ratio needs no division by the count.
        if (i >= 30) {
            rawSpread += noise * noise;
            smoothSpread += (out - 100.0) * (out - 100.0);
        }
        const double position = 300.0 * t;  // 300 units per second
        // Overwritten on each pass, so only the last sample is judged. The signal moves 10 units
        // per step; a lag between 0 and 1 means the output trails by less than a tenth of a step.
        lag = position - moving.Filter(position, t);
    }
    EXPECT_LT(std::sqrt(smoothSpread / rawSpread), 0.5);
    EXPECT_GT(lag, 0.0);
    EXPECT_LT(lag, 1.0);
}

TEST(OneEuroFilter, RepeatedTimeStampsDoNotBlowUp) {
    OneEuroFilter filter;
    filter.Filter(1.0, 0.5);
    // The time step is zero here, and a speed taken as change over time would be 1/0. The bounds
    // accept any output from the old sample to the new one.
    const double out = filter.Filter(2.0, 0.5);
    EXPECT_TRUE(std::isfinite(out));
    EXPECT_GE(out, 1.0);
    EXPECT_LE(out, 2.0);
}

}  // namespace
