/*
 * Converts the RGBA pixels of the backends' loader to BGR, dropping alpha.
 */
#include "tracking/cv/camera/ImageFileReader.h"

#include <opencv2/imgproc.hpp>

#include "backend/image/ImageFile.h"

namespace tracking::cv {

bool ImageFileReader::ReadBgr(const std::string& path, ::cv::Mat& bgr, std::string& error) {
    imagefile::Image image;
    if (!imagefile::Read(path, image, error)) {
        return false;
    }
    // Only borrows image's memory; cvtColor writes the result into bgr's own buffer.
    const ::cv::Mat rgba(image.height, image.width, CV_8UC4, image.rgba.data());
    ::cv::cvtColor(rgba, bgr, ::cv::COLOR_RGBA2BGR);
    return true;
}

}  // namespace tracking::cv
