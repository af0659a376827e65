// Digital zoom and the intrinsics that go with it; calibration files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/TempFolder.h"
#include "tracking/cv/camera/DigitalZoom.h"
#include "tracking/cv/camera/FolderCameraSource.h"
#include "tracking/cv/camera/SourceIntrinsics.h"

namespace tracking::cv {
namespace {

using tracking_test::TempFolder;

// A grey ramp with a bright dot, so that both the crop and the placement can be checked.
::cv::Mat Pattern(::cv::Size size, ::cv::Point2f dot) {
    ::cv::Mat image(size, CV_8UC3);
    // Blue grows with x and green with y, so a crop taken at the wrong place or scale changes the
    // colours. With red fixed at 40 the ramp's grey stays below 200, well under the 250 that
    // Brightest looks for.
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            image.at<::cv::Vec3b>(y, x) =
                ::cv::Vec3b(static_cast<uchar>(x * 255 / size.width),
                            static_cast<uchar>(y * 255 / size.height), 40);
        }
    }
    ::cv::circle(image, ::cv::Point(dot), 2, ::cv::Scalar(255, 255, 255), ::cv::FILLED);
    return image;
}

::cv::Point2d Brightest(const ::cv::Mat& image) {
    ::cv::Mat grey;
    ::cv::cvtColor(image, grey, ::cv::COLOR_BGR2GRAY);
    ::cv::Mat mask = grey > 250;
    // As a binary image each pixel above the threshold weighs the same, so the result is the
    // centroid of the dot to a fraction of a pixel. With no such pixel m00 is 0, the division
    // gives NaN and the callers' EXPECT_NEAR fails.
    const ::cv::Moments m = ::cv::moments(mask, true);
    return {m.m10 / m.m00, m.m01 / m.m00};
}

TEST(CameraZoomTest, ZoomCropsAboutTheCentreAndScalesBack) {
    const ::cv::Size size(160, 120);
    const ::cv::Point2f dot(100, 70);
    const ::cv::Mat image = Pattern(size, dot);
    DigitalZoom zoom;
    ASSERT_TRUE(zoom.Set(2.0f));
    ::cv::Mat out;
    zoom.Apply(image, out);
    ASSERT_EQ(out.size(), size);
    // The centre half of the picture, enlarged twice.
    ::cv::Mat expected;
    ::cv::resize(image(::cv::Rect(40, 30, 80, 60)), expected, size, 0, 0, ::cv::INTER_LINEAR);
    ::cv::Mat diff;
    ::cv::absdiff(out, expected, diff);
    // Interpolation differs at the edges by a sample; the picture is the same.
    EXPECT_LT(::cv::mean(diff)[0], 3.0);
    // The dot lands where the point mapping says.
    const ::cv::Point2d seen = Brightest(out);
    // The overload for points maps a pixel of the full picture to its place in the zoomed one;
    // here (100, 70) goes to (120.5, 80.5).
    const ::cv::Point2f predicted = zoom.Apply(dot, size);
    EXPECT_NEAR(seen.x, predicted.x, 1.0);
    EXPECT_NEAR(seen.y, predicted.y, 1.0);
    // Pixel centres lie at integers, so the middle of 160 columns is (160 - 1) / 2 = 79.5, not 80.
    // Using 80 would give 120 instead of 120.5.
    EXPECT_NEAR(predicted.x, 2 * (100 - 79.5) + 79.5, 1e-4);
}

TEST(CameraZoomTest, ZoomOneLeavesThePictureAlone) {
    const ::cv::Mat image = Pattern({64, 48}, {10, 10});
    // Set is not called, so this also pins the starting zoom at 1. The comparison below is exact:
    // a resampling that altered a single channel by one level would fail.
    DigitalZoom zoom;
    ::cv::Mat out;
    zoom.Apply(image, out);
    EXPECT_EQ(::cv::norm(image, out, ::cv::NORM_INF), 0.0);
}

struct ClampCase {
    const char* name;
    float asked;
    bool accepted;
    // What Get returns after the call, whether the value was accepted, clamped or refused.
    float result;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// ClampCase; a failing case is then printed readably instead of as raw bytes.
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name << " (zoom " << c.asked << " -> " << c.result << ")";
}

const ClampCase CLAMP[] = {
    {"Inside", 2.5f, true, 2.5f},     {"One", 1.0f, true, 1.0f},
    {"BelowOne", 0.5f, true, 1.0f},   {"Negative", -3.0f, true, 1.0f},
    {"AboveMax", 12.0f, true, 4.0f},  {"Infinite", INFINITY, true, 4.0f},
    {"NotANumber", NAN, false, 1.5f},  // unchanged from the 1.5 set before
};

// A suite of its own, because GoogleTest does not let TEST and TEST_P share one suite name.
class CameraZoomClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(CameraZoomClampTest, SetZoomClampsToOneToFour) {
    DigitalZoom zoom;
    // Start from a value that is neither limit, so that a refused NaN can be told from one clamped
    // to 1 or 4. An infinite zoom, in contrast, is accepted and ends at 4.
    zoom.Set(1.5f);
    EXPECT_EQ(zoom.Set(GetParam().asked), GetParam().accepted);
    EXPECT_FLOAT_EQ(zoom.Get(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Values, CameraZoomClampTest, ::testing::ValuesIn(CLAMP),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraZoomTest, IntrinsicsFollowTheZoomSoThatProjectionsAgree) {
    const ::cv::Size size(640, 480);
    CameraIntrinsics k = SourceIntrinsics::FromFieldOfView(size);
    // With the principal point in the middle, cx would be the same at any zoom and a missing shift
    // would go unnoticed. Here it moves from 330 to 3 * (330 - 319.5) + 319.5 = 351.
    k.cx = 330.0;  // off-centre on purpose
    k.distortion = {0.1, 0.01, 0, 0};
    DigitalZoom zoom;
    zoom.Set(3.0f);
    const CameraIntrinsics z = zoom.Apply(k, size);
    // A 3D point projects to the zoomed image where the zoomed pixel of its projection lies.
    const double X = 0.2, Y = -0.1, Z = 1.5;
    // Both ways must meet: x is about 554.26 * 0.2 / 1.5 + 330 = 403.9, which the zoom maps to
    // 572.7, and the zoomed intrinsics give 1662.77 * 0.2 / 1.5 + 351 = 572.7. Distortion is left
    // out on both sides.
    const ::cv::Point2f plain(static_cast<float>(k.fx * X / Z + k.cx),
                              static_cast<float>(k.fy * Y / Z + k.cy));
    const ::cv::Point2f mapped = zoom.Apply(plain, size);
    EXPECT_NEAR(z.fx * X / Z + z.cx, mapped.x, 1e-3);
    EXPECT_NEAR(z.fy * Y / Z + z.cy, mapped.y, 1e-3);
    // The coefficients apply to normalised coordinates, before focal length and principal point,
    // so a zoom must not change them.
    EXPECT_EQ(z.distortion, k.distortion);
}

TEST(CameraZoomTest, AFolderSourceZoomsItsFramesAndIntrinsics) {
    TempFolder dir;
    const ::cv::Point2f dot(100, 70);
    // PNG is lossless, so the dot is still bright enough for Brightest after the round trip
    // through the file.
    ASSERT_TRUE(::cv::imwrite(dir.File("a.png"), Pattern({160, 120}, dot)));
    FolderCameraSource source(dir.Path());
    std::string error;
    ASSERT_TRUE(source.Open(error)) << error;
    // Taken before SetZoom, as the baseline for the doubled focal length below.
    const double fx = source.Intrinsics().fx;
    EXPECT_FLOAT_EQ(source.MaxZoom(), 4.0f);
    ASSERT_TRUE(source.SetZoom(2.0f));
    EXPECT_DOUBLE_EQ(source.Intrinsics().fx, 2 * fx);
    CameraFrame frame;
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(frame.image.size(), ::cv::Size(160, 120));
    const ::cv::Point2d seen = Brightest(frame.image);
    EXPECT_NEAR(seen.x, 2 * (100 - 79.5) + 79.5, 1.0);
    EXPECT_NEAR(seen.y, 2 * (70 - 59.5) + 59.5, 1.0);
}

// [SECTION] intrinsics from a field of view or a calibration file

TEST(CameraCalibrationTest, DefaultFieldOfViewIsSixtyDegreesAcross) {
    const CameraIntrinsics k = SourceIntrinsics::FromFieldOfView({640, 480});
    // Inverts the pinhole relation: half the width over fx is the tangent of half the angle, so 60
    // degrees across 640 pixels means fx = 320 / tan(30 deg), about 554.3.
    EXPECT_NEAR(2.0 * std::atan(320.0 / k.fx) * 180.0 / CV_PI, 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(k.fx, k.fy);
    EXPECT_DOUBLE_EQ(k.cx, 319.5);
    EXPECT_DOUBLE_EQ(k.cy, 239.5);
    EXPECT_TRUE(k.distortion.empty());
}

TEST(CameraCalibrationTest, ReadsWhatOpenCVWrites) {
    TempFolder dir;
    {
        ::cv::FileStorage fs(dir.File("cam.yml"), ::cv::FileStorage::WRITE);
        // The storage lives only in this block: its destructor finishes and closes the file, which
        // must happen before the file is read below.
        fs << "image_width" << 640 << "image_height" << 480;
        // All four values differ, so that a swap of fx with fy, or of cx with cy, would show.
        fs << "camera_matrix" << ::cv::Mat(::cv::Matx33d(600, 0, 320, 0, 602, 241, 0, 0, 1));
        fs << "distortion_coefficients" << ::cv::Mat(::cv::Matx<double, 1, 4>(0.1, -0.2, 0.001, 0));
    }
    CameraIntrinsics k;
    std::string error;
    ASSERT_TRUE(SourceIntrinsics::FromCalibrationFile(dir.File("cam.yml"), {640, 480}, k, error))
        << error;
    EXPECT_DOUBLE_EQ(k.fx, 600);
    EXPECT_DOUBLE_EQ(k.fy, 602);
    EXPECT_DOUBLE_EQ(k.cx, 320);
    EXPECT_DOUBLE_EQ(k.cy, 241);
    EXPECT_EQ(k.distortion, (std::vector<double>{0.1, -0.2, 0.001, 0}));
}

struct BadCalibration {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* expected;
    // Rows that leave this out get a path in a new temporary folder.
    const char* path = nullptr;  // instead of a file in a fresh folder
};

// A camera matrix with fx, fy, cx, cy, measured at image_width x image_height (0: not said).
#define CALIBRATION(w, h, fx, fy, cx, cy)                                                        \
    "%YAML:1.0\nimage_width: " #w "\nimage_height: " #h                                          \
    "\ncamera_matrix: !!opencv-matrix\n  rows: 3\n  cols: 3\n  dt: d\n  data: [" #fx ", 0, " #cx \
    ", 0, " #fy ", " #cy ", 0, 0, 1]\n"

void PrintTo(const BadCalibration& c, std::ostream* os) {
    *os << c.name;
}

// Each row is meant to reach one particular check. ImageWidthTwoBillion keeps the 4:3 shape of
// 640x480, so its shape alone gives no reason to refuse it, whereas OtherShape is 16:9.
// CALIBRATION turns its arguments into text as written, and a string literal placed after it, as
// in DistortionNotANumber, continues the same file.
const BadCalibration BAD_CALIBRATIONS[] = {
    {"Missing", nullptr, "does not exist"},
    {"NotFileStorage", "camera_matrix = [1 2 3]\n", "FileStorage"},
    {"NoMatrix",
     "%YAML:1.0\ndistortion_coefficients: !!opencv-matrix\n  rows: 1\n  cols: 4\n"
     "  dt: d\n  data: [0, 0, 0, 0]\n",
     "no 3x3 camera_matrix"},
    {"MatrixWrongShape",
     "%YAML:1.0\ncamera_matrix: !!opencv-matrix\n  rows: 2\n  cols: 2\n  dt: d\n"
     "  data: [1, 0, 0, 1]\n",
     "no 3x3 camera_matrix"},
    {"ZeroFocalLength",
     "%YAML:1.0\ncamera_matrix: !!opencv-matrix\n  rows: 3\n  cols: 3\n  dt: d\n"
     "  data: [0, 0, 320, 0, 0, 240, 0, 0, 1]\n",
     "without positive focal lengths"},
    {"ThreeDistortionValues",
     "%YAML:1.0\ncamera_matrix: !!opencv-matrix\n  rows: 3\n  cols: 3\n  dt: d\n"
     "  data: [600, 0, 320, 0, 600, 240, 0, 0, 1]\ndistortion_coefficients: !!opencv-matrix\n"
     "  rows: 1\n  cols: 3\n  dt: d\n  data: [0, 0, 0]\n",
     "has 3 distortion_coefficients"},
    {"OtherShape",
     "%YAML:1.0\nimage_width: 1280\nimage_height: 720\ncamera_matrix: !!opencv-matrix\n"
     "  rows: 3\n  cols: 3\n  dt: d\n  data: [900, 0, 640, 0, 900, 360, 0, 0, 1]\n",
     "measured at 1280x720 but the camera delivers 640x480"},
    {"DevZero", nullptr, "camera calibration /dev/zero is not a regular file", "/dev/zero"},
    {"PrincipalPointFarAway", CALIBRATION(640, 480, 600, 600, 1e30, 240),
     "puts the principal point at (1000000000000000019884624838656.000000, 240.000000), outside "
     "the 640x480 picture"},
    {"PrincipalPointLeftOfThePicture", CALIBRATION(0, 0, 600, 600, -1, 240),
     "outside the 640x480 picture"},
    {"ImageWidthTwoBillion", CALIBRATION(2000000000, 1500000000, 600, 600, 320, 240),
     "an image_width and image_height of 2000000000x1500000000, larger than any camera's frame"},
    {"FocalLengthFarTooLong", CALIBRATION(640, 480, 1e9, 1e9, 320, 240),
     "more than 100 times the picture's width"},
    {"DistortionNotANumber",
     CALIBRATION(640, 480, 600, 600, 320, 240) "distortion_coefficients: !!opencv-matrix\n"
                                               "  rows: 1\n  cols: 4\n  dt: d\n"
                                               "  data: [.nan, 0, 0, 0]\n",
     "distortion_coefficients that are not numbers"},
    {"HalfASize",
     "%YAML:1.0\nimage_width: 640\ncamera_matrix: !!opencv-matrix\n  rows: 3\n  cols: 3\n"
     "  dt: d\n  data: [600, 0, 320, 0, 600, 240, 0, 0, 1]\n",
     "only one of image_width and image_height"},
};

class CameraCalibrationBadTest : public ::testing::TestWithParam<BadCalibration> {};

TEST_P(CameraCalibrationBadTest, FailsWithASentenceNamingTheFile) {
    TempFolder dir;
    const std::string path = GetParam().path ? GetParam().path : dir.File("cam.yml");
    // Without content nothing is written: Missing then names a file that does not exist, and
    // DevZero leaves the device untouched.
    if (GetParam().content != nullptr) {
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before it is parsed.
        std::ofstream(path) << GetParam().content;
    }
    CameraIntrinsics k;
    // A marker that no row contains, so that a result partly filled in before the failure would be
    // noticed.
    k.fx = 1234.0;
    std::string error;
    EXPECT_FALSE(SourceIntrinsics::FromCalibrationFile(path, {640, 480}, k, error));
    EXPECT_NE(error.find("camera calibration " + path), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_DOUBLE_EQ(k.fx, 1234.0) << "left untouched on failure";
}

INSTANTIATE_TEST_SUITE_P(Files, CameraCalibrationBadTest, ::testing::ValuesIn(BAD_CALIBRATIONS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tracking::cv
