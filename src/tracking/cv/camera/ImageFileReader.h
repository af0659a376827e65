#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace tracking::cv {

// A PNG, JPEG or BMP file as an 8-bit BGR image, read by the backends' image loader
// (backend/image/ImageFile.h), so that the camera sources need none of OpenCV's image codecs.
class ImageFileReader {
public:
    // False with `error` (a sentence naming the file) when it cannot be read as an image.
    static bool ReadBgr(const std::string& path, ::cv::Mat& bgr, std::string& error);
};

}  // namespace tracking::cv
