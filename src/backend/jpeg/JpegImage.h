#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

// A decoded JPEG: its size, its chroma subsampling ("4:4:4", "4:2:0", ...) and RGBA pixels.
struct JpegImage {
    int width = 0;
    int height = 0;
    std::string subsampling;
    std::vector<uint8_t> rgba;

    // Decodes JPEG bytes; nothing, with `error` set, when they are not a readable JPEG.
    static std::optional<JpegImage> Decode(std::string_view bytes, std::string& error);
};

}  // namespace backend
