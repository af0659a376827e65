#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "tracking/cv/camera/CameraSource.h"

namespace tracking::cv {

// Where a camera source gets its intrinsics: a calibration file, or a default field of view.
//
// A calibration file is OpenCV FileStorage (YAML, XML or JSON) holding `camera_matrix` (3x3) and,
// optionally, `distortion_coefficients` (4, 5, 8, 12 or 14 values) and `image_width` /
// `image_height` (the frame size it was measured at; the matrix is scaled to other frame sizes of
// the same shape).
class SourceIntrinsics {
public:
    static constexpr double DEFAULT_HORIZONTAL_FOV_DEGREES = 60.0;

    // Pinhole intrinsics with the principal point at the image centre and square pixels.
    static CameraIntrinsics FromFieldOfView(
        ::cv::Size frameSize, double horizontalFovDegrees = DEFAULT_HORIZONTAL_FOV_DEGREES);

    // Reads `path` for frames of `frameSize`. On failure returns false and sets `error` to a
    // sentence naming the file and the problem.
    static bool FromCalibrationFile(const std::string& path, ::cv::Size frameSize,
                                    CameraIntrinsics& intrinsics, std::string& error);

    // What every file or device source uses: the calibration file when one is given (empty path:
    // none), else the default field of view. Fails only for a calibration file that cannot be used.
    static bool ForSource(const std::string& calibrationFile, ::cv::Size frameSize,
                          CameraIntrinsics& intrinsics, std::string& error);
};

}  // namespace tracking::cv
