/*
 * Turns either a horizontal field of view or an OpenCV calibration file into the pinhole numbers
 * for one frame size. ForSource chooses between the two: an empty path takes the field of view,
 * and a given path has to pass FromCalibrationFile. That method checks in a fixed order, first the
 * kind of file, then its parsing, the shapes of its arrays and the plausibility of the numbers at
 * the measured size, and only then scales to the delivered frame. No state is kept between calls.
 */
#include "tracking/cv/camera/SourceIntrinsics.h"

#include <cmath>
#include <filesystem>

#include <opencv2/core/persistence.hpp>

namespace tracking::cv {

namespace {
// Bounds the size a file may claim, in pixels a side. It is tested before that size is used to
// judge the matrix or to scale it.
constexpr int MAX_CALIBRATED_SIDE = 16384;
constexpr double MAX_FOCAL_IN_WIDTHS = 100.0;  // a field of view of about 0.6 degrees
}  // namespace

// Half the width spans half the angle, so the focal length is (width / 2) / tan(angle / 2). For
// 640 pixels and 60 degrees that is 320 / 0.577, about 554 pixels, used for both axes.
CameraIntrinsics SourceIntrinsics::FromFieldOfView(::cv::Size frameSize,
                                                   double horizontalFovDegrees) {
    CameraIntrinsics k;
    const double halfFov = horizontalFovDegrees * CV_PI / 360.0;
    k.fx = k.fy = 0.5 * frameSize.width / std::tan(halfFov);
    // With pixel centres at integers, 640 columns run from 0 to 639 and their middle is 319.5, not
    // 320.
    k.cx = 0.5 * (frameSize.width - 1);
    k.cy = 0.5 * (frameSize.height - 1);
    return k;
}

// Works on a local copy throughout, so `intrinsics` keeps its old value on every failure.
bool SourceIntrinsics::FromCalibrationFile(const std::string& path, ::cv::Size frameSize,
                                           CameraIntrinsics& intrinsics, std::string& error) {
    const std::string what = "camera calibration " + path;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::is_regular_file(status)) {
        // A device or a FIFO is never opened: /dev/zero would be read without end, a FIFO would
        // wait for a writer.
        error = what +
                (std::filesystem::exists(status) ? " is not a regular file" : " does not exist") +
                "; give the path of a calibration file (YAML with camera_matrix and "
                "distortion_coefficients) or leave it out to use a 60 degree field of view";
        return false;
    }
    ::cv::Mat matrix, distortion;
    // FileStorage reads a missing number as 0, so 0 stands for "the file gives no size" in the
    // checks below.
    int width = 0, height = 0;
    // OpenCV reports malformed data by throwing; the catch turns that into the same
    // false-with-sentence result as the other failures.
    try {
        ::cv::FileStorage fs(path, ::cv::FileStorage::READ);
        if (!fs.isOpened()) {
            error = what +
                    " cannot be read as OpenCV FileStorage (YAML, XML or JSON); write it "
                    "with cv::FileStorage or OpenCV's calibration tool";
            return false;
        }
        fs["camera_matrix"] >> matrix;
        fs["distortion_coefficients"] >> distortion;
        fs["image_width"] >> width;
        fs["image_height"] >> height;
    } catch (const ::cv::Exception& e) {
        error = what + " is not valid FileStorage data (" + e.err +
                "); fix the file or calibrate again";
        return false;
    }
    if (matrix.empty() || matrix.rows != 3 || matrix.cols != 3 || matrix.channels() != 1) {
        error = what +
                " has no 3x3 camera_matrix; it needs camera_matrix and "
                "distortion_coefficients as OpenCV's calibration writes them";
        return false;
    }
    // at<double> reads the raw elements as doubles, so a matrix stored as floats has to be
    // converted first.
    matrix.convertTo(matrix, CV_64F);
    CameraIntrinsics k;
    k.fx = matrix.at<double>(0, 0);
    k.fy = matrix.at<double>(1, 1);
    k.cx = matrix.at<double>(0, 2);
    k.cy = matrix.at<double>(1, 2);
    // The negated comparisons also refuse NaN, for which every comparison is false. Infinity
    // passes them and needs isfinite.
    if (!(k.fx > 0.0) || !(k.fy > 0.0) || !std::isfinite(k.fx) || !std::isfinite(k.fy) ||
        !std::isfinite(k.cx) || !std::isfinite(k.cy)) {
        error = what + " has a camera_matrix without positive focal lengths; calibrate again";
        return false;
    }
    if (!distortion.empty()) {
        // total() counts elements, so a row and a column of coefficients are both accepted.
        const int n = static_cast<int>(distortion.total());
        if (distortion.channels() != 1 || (n != 4 && n != 5 && n != 8 && n != 12 && n != 14)) {
            error = what + " has " + std::to_string(n) +
                    " distortion_coefficients; OpenCV uses 4, 5, 8, 12 or 14";
            return false;
        }
        distortion.convertTo(distortion, CV_64F);
        k.distortion.assign(distortion.ptr<double>(), distortion.ptr<double>() + n);
    }
    if ((width > 0) != (height > 0) || width < 0 || height < 0) {
        error = what + " gives only one of image_width and image_height; give both or neither";
        return false;
    }
    if (width > MAX_CALIBRATED_SIDE || height > MAX_CALIBRATED_SIDE) {
        error = what + " gives an image_width and image_height of " + std::to_string(width) + "x" +
                std::to_string(height) + ", larger than any camera's frame (at most " +
                std::to_string(MAX_CALIBRATED_SIDE) + " a side); calibrate again";
        return false;
    }
    // The matrix must describe a camera at the size it was measured at: the principal point in
    // the picture, a field of view wider than about half a degree. Anything else would put every
    // pose metres away from the card.
    const double measuredWidth = width > 0 ? width : frameSize.width;
    // Testing `width` is enough here: the checks above leave both sizes positive or both zero.
    const double measuredHeight = width > 0 ? height : frameSize.height;
    // A matrix measured on 1920-pixel-wide pictures, with cx near 960 and no size in the file, is
    // refused here for 640-pixel-wide frames.
    if (!(k.cx >= 0.0 && k.cx <= measuredWidth && k.cy >= 0.0 && k.cy <= measuredHeight)) {
        error = what + " puts the principal point at (" + std::to_string(k.cx) + ", " +
                std::to_string(k.cy) + "), outside the " + std::to_string(int(measuredWidth)) +
                "x" + std::to_string(int(measuredHeight)) + " picture; calibrate again";
        return false;
    }
    if (k.fx > MAX_FOCAL_IN_WIDTHS * measuredWidth || k.fy > MAX_FOCAL_IN_WIDTHS * measuredWidth) {
        error = what + " has focal lengths of " + std::to_string(k.fx) + " and " +
                std::to_string(k.fy) + " pixels, more than " +
                std::to_string(int(MAX_FOCAL_IN_WIDTHS)) +
                " times the picture's width; calibrate again";
        return false;
    }
    for (double d : k.distortion) {
        if (!std::isfinite(d)) {
            error = what + " has distortion_coefficients that are not numbers; calibrate again";
            return false;
        }
    }
    if (width > 0 && (width != frameSize.width || height != frameSize.height)) {
        const double sx = static_cast<double>(frameSize.width) / width;
        const double sy = static_cast<double>(frameSize.height) / height;
        // Allows 1 percent between the two scales, for rounded sizes. From 1280x720 to 640x360
        // both are 0.5 and pass; to 640x480 they are 0.5 and 0.667 and fail.
        if (std::abs(sx - sy) > 0.01 * sx) {
            error = what + " was measured at " + std::to_string(width) + "x" +
                    std::to_string(height) + " but the camera delivers " +
                    std::to_string(frameSize.width) + "x" + std::to_string(frameSize.height) +
                    ", another shape; calibrate at this frame size";
            return false;
        }
        // Pixel centres sit at integers: x' = (x + 0.5) * s - 0.5.
        k.fx *= sx;
        k.fy *= sy;
        // Going from 1280 to 640 columns, a centre of 639.5 becomes 640 * 0.5 - 0.5 = 319.5. The
        // distortion coefficients stay as they are, since they apply to coordinates already
        // divided by the focal length.
        k.cx = (k.cx + 0.5) * sx - 0.5;
        k.cy = (k.cy + 0.5) * sy - 0.5;
    }
    intrinsics = k;
    return true;
}

// A calibration file that fails is an error; it never falls back to the default field of view,
// which would hide the problem behind wrong poses.
bool SourceIntrinsics::ForSource(const std::string& calibrationFile, ::cv::Size frameSize,
                                 CameraIntrinsics& intrinsics, std::string& error) {
    if (calibrationFile.empty()) {
        intrinsics = FromFieldOfView(frameSize);
        return true;
    }
    return FromCalibrationFile(calibrationFile, frameSize, intrinsics, error);
}

}  // namespace tracking::cv
