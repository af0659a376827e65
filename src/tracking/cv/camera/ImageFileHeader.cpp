/*
 * Tells an image's format and pixel size from its leading bytes, so that an oversized image can be
 * refused before its pixels are decoded. Read picks the format by signature: PNG and BMP sizes sit
 * at fixed offsets in the first 32 bytes, while a JPEG's takes a walk over its markers.
 * CheckDecodable calls Read and then holds the size against the limits.
 */
#include "tracking/cv/camera/ImageFileHeader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "backend/jpeg/JpegLayout.h"

namespace tracking::cv {

namespace {

uint32_t Big32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// Joined as unsigned, then cast, so the sign survives: bytes FE FF FF FF give -2.
int32_t Little32(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

// A JPEG's layout from its markers, read from the stream without decoding.
backend::JpegLayout JpegLayoutOf(std::ifstream& in) {
    // Read has already consumed the first bytes, and the walk has to begin at the file's start.
    in.seekg(0);
    std::streambuf* bytes = in.rdbuf();
    return backend::JpegLayout::Walk(
        [&]() -> int {
            const auto b = bytes->sbumpc();
            // Going through unsigned char keeps a 0xFF byte at 255, apart from the -1 that marks
            // the end.
            return b == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(b);
        },
        [&](int n) {
            return bytes->pubseekoff(n, std::ios::cur) != std::streampos(std::streamoff(-1));
        });
}

}  // namespace

bool ImageFileHeader::Read(const std::string& path, ::cv::Size& size, std::string& format,
                           std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        // A folder, FIFO or device: not opened (a FIFO would wait for a writer).
        error = "the image " + path + " is not a file; give a PNG, JPEG or BMP file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    unsigned char head[32] = {};
    if (!in) {
        error = "cannot read the image " + path + " (check the path and that it is a file)";
        return false;
    }
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::streamsize got = in.gcount();
    // A file shorter than 32 bytes leaves the stream in a failed state, in which the JPEG walk's
    // seekg would do nothing.
    in.clear();
    static const unsigned char PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok = false;
    // 24 bytes reach just past the height: the width is at 16 to 19, the height at 20 to 23.
    if (got >= 24 && std::memcmp(head, PNG, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        format = "PNG";
        const uint32_t w = Big32(head + 16), h = Big32(head + 20);
        // A side above 0x7FFFFFFF would turn negative as an int and slip under CheckDecodable's
        // upper limits.
        ok = w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
        size = {static_cast<int>(w), static_cast<int>(h)};
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        format = "JPEG";
        const backend::JpegLayout layout = JpegLayoutOf(in);
        if (layout.scans > backend::JpegLayout::MAX_SCANS) {
            error = "the image " + path + " is a JPEG of more than " +
                    std::to_string(backend::JpegLayout::MAX_SCANS) +
                    " scans, which is not read (a progressive one has about ten); save it again "
                    "as a plain JPEG or PNG";
            return false;
        }
        ok = layout.frame && layout.width > 0 && layout.height > 0;
        // Stays 0x0 or partly zero when the walk found no usable size; `ok` is false then.
        size = {layout.width, layout.height};
    } else if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        format = "BMP";
        // Rows from the top have a negative height. The check comes before the negation:
        // -INT32_MIN does not fit an int.
        const int32_t w = Little32(head + 18), h = Little32(head + 22);
        ok = w > 0 && h != 0 && h != INT32_MIN;
        if (ok) {
            size = {w, h < 0 ? -h : h};
        }
    } else {
        error = "the image " + path + " is not a PNG, JPEG or BMP file; save it as PNG or JPEG";
        return false;
    }
    if (!ok) {
        error = "the image " + path + " is a damaged " + format +
                " file (its size cannot be read); save it again as PNG or JPEG";
        return false;
    }
    return true;
}

bool ImageFileHeader::CheckDecodable(const std::string& path, ::cv::Size& size,
                                     std::string& error) {
    std::string format;
    if (!Read(path, size, format, error)) {
        return false;
    }
    // Multiplied in 64 bits, since the product of two int sides can overflow an int.
    if (size.width > MAX_SIDE || size.height > MAX_SIDE ||
        static_cast<int64_t>(size.width) * size.height > MAX_PIXELS) {
        error = "the image " + path + " is " + std::to_string(size.width) + "x" +
                std::to_string(size.height) + " pixels, larger than the " +
                std::to_string(MAX_SIDE) +
                " pixels a side and 50 million pixels in all that are "
                "read; scale it down first";
        return false;
    }
    return true;
}

}  // namespace tracking::cv
