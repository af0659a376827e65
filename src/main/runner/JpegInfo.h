#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What a JPEG file's header says: its size in pixels, its colour planes and the quality it was
// encoded at, read from its markers up to the first scan (the picture itself is not decoded).
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 colour (YCbCr), 4 CMYK
    bool progressive = false;
    // The quality (1..100) whose standard quantization tables, scaled as the common encoders
    // (libjpeg and its descendants) scale them, are exactly the file's luminance table; nothing
    // for a file written with other tables.
    std::optional<int> quality;

    // The largest file read whole.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 64 * 1024 * 1024;

    // Nothing, with `error` saying why (not a JPEG, cut short, no frame header before the first
    // scan, too large), for a file it cannot read.
    static std::optional<JpegInfo> Read(const std::filesystem::path& file, std::string& error);
    static std::optional<JpegInfo> Parse(std::string_view bytes, std::string& error);

    // The luminance table (64 values in zigzag order, as a file stores them) of the standard
    // tables at `quality`.
    static void StandardLuminance(int quality, unsigned short (&table)[64]);
};
