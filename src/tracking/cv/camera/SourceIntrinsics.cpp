/*
 * Produces pinhole intrinsics for a given frame size, either computed from a field of view or
 * loaded from an OpenCV calibration file. ForSource picks the route: an empty calibration path
 * goes to FromFieldOfView, any other path to FromCalibrationFile. The loader reads all values
 * first, then checks matrix, distortion and measured size in turn, and rescales the matrix if the
 * frames have another size. No state is kept between calls, and the caller's intrinsics are
 * written only on success.
 */
#include "tracking/cv/camera/SourceIntrinsics.h"

#include <cmath>
#include <filesystem>

#include <opencv2/core/persistence.hpp>

namespace tracking::cv {

CameraIntrinsics SourceIntrinsics::FromFieldOfView(::cv::Size frameSize,
                                                   double horizontalFovDegrees) {
    CameraIntrinsics k;
    // Dividing by 360 both halves the angle and converts it to radians. At 640 pixels and 60
    // degrees, fx = 320 / tan(30 degrees), about 554.
    const double halfFov = horizontalFovDegrees * CV_PI / 360.0;
    k.fx = k.fy = 0.5 * frameSize.width / std::tan(halfFov);
    // Columns 0 to 639 have their middle at 319.5, hence width - 1.
    k.cx = 0.5 * (frameSize.width - 1);
    k.cy = 0.5 * (frameSize.height - 1);
    return k;
}

bool SourceIntrinsics::FromCalibrationFile(const std::string& path, ::cv::Size frameSize,
                                           CameraIntrinsics& intrinsics, std::string& error) {
    const std::string what = "camera calibration " + path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = what +
                " does not exist; give the path of a calibration file (YAML with "
                "camera_matrix and distortion_coefficients) or leave it out to use a "
                "60 degree field of view";
        return false;
    }
    ::cv::Mat matrix, distortion;
    int width = 0, height = 0;
    // OpenCV reports malformed content by throwing, so opening and reading share one try block and
    // the exception ends as an ordinary false with a message.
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
        // A missing key leaves 0, which the size checks below take as "not stated".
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
    // at<double> needs 64-bit elements, whatever type the file holds.
    matrix.convertTo(matrix, CV_64F);
    CameraIntrinsics k;
    k.fx = matrix.at<double>(0, 0);
    k.fy = matrix.at<double>(1, 1);
    k.cx = matrix.at<double>(0, 2);
    k.cy = matrix.at<double>(1, 2);
    // Written as !(x > 0) so that a NaN focal length fails too.
    if (!(k.fx > 0.0) || !(k.fy > 0.0) || !std::isfinite(k.fx) || !std::isfinite(k.fy) ||
        !std::isfinite(k.cx) || !std::isfinite(k.cy)) {
        error = what + " has a camera_matrix without positive focal lengths; calibrate again";
        return false;
    }
    if (!distortion.empty()) {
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
    if (width > 0 && (width != frameSize.width || height != frameSize.height)) {
        const double sx = static_cast<double>(frameSize.width) / width;
        const double sy = static_cast<double>(frameSize.height) / height;
        // A 1% difference between the scales is tolerated. Going from 1280x720 to 640x480 gives
        // 0.5 and 0.667, which is refused.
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
        // Halving 1280 columns to 640 moves a centre of 639.5 to 640 * 0.5 - 0.5 = 319.5. The
        // distortion stays as it is, since its coefficients apply to normalised coordinates, not
        // pixels.
        k.cx = (k.cx + 0.5) * sx - 0.5;
        k.cy = (k.cy + 0.5) * sy - 0.5;
    }
    intrinsics = k;
    return true;
}

bool SourceIntrinsics::ForSource(const std::string& calibrationFile, ::cv::Size frameSize,
                                 CameraIntrinsics& intrinsics, std::string& error) {
    if (calibrationFile.empty()) {
        intrinsics = FromFieldOfView(frameSize);
        return true;
    }
    return FromCalibrationFile(calibrationFile, frameSize, intrinsics, error);
}

}  // namespace tracking::cv
