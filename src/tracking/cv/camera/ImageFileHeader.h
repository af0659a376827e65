#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace tracking::cv {

// The size of a PNG, JPEG or BMP image read from its header alone, so that an image too large to
// decode is refused before its pixels take any memory; and the limits that apply.
class ImageFileHeader {
public:
    // The largest image file we decode (a card image, a frame of an image folder): at most
    // 8192 pixels a side and 50 million pixels in all.
    static constexpr int MAX_SIDE = 8192;
    static constexpr int64_t MAX_PIXELS = 50'000'000;

    // The image's size and format ("PNG", "JPEG", "BMP"). False with `error` (a sentence that
    // names the file) for a file that cannot be read or is none of those formats.
    static bool Read(const std::string& path, ::cv::Size& size, std::string& format,
                     std::string& error);
    // Read, then the limits above. False with `error` for an image past them.
    static bool CheckDecodable(const std::string& path, ::cv::Size& size, std::string& error);
};

}  // namespace tracking::cv
