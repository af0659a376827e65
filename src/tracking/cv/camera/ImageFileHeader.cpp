/*
 * Works out an image's pixel size from its leading bytes. Read picks the format by signature, not
 * by file extension; PNG and BMP hold their size at fixed offsets within the first 32 bytes, while
 * a JPEG has to be walked segment by segment. CheckDecodable adds the size limits to Read. Success
 * says nothing about the pixel data, which can still fail to decode.
 */
#include "tracking/cv/camera/ImageFileHeader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tracking::cv {

namespace {

// PNG and JPEG store the most significant byte first: 00 00 02 80 is 640.
uint32_t Big32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Big16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// BMP stores the least significant byte first. The result is signed because a BMP height may be
// negative.
int32_t Little32(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

// A JPEG's size from its first start-of-frame segment, walking the segments before it.
bool JpegSize(std::ifstream& in, ::cv::Size& size) {
    // Skips the two-byte start marker that Read has already matched.
    in.seekg(2);
    // The cap bounds the work on a file made of very many tiny segments.
    for (int segments = 0; segments < 10000 && in; ++segments) {
        unsigned char marker[2];
        if (!in.read(reinterpret_cast<char*>(marker), 2) || marker[0] != 0xFF) {
            return false;
        }
        while (marker[1] == 0xFF) {  // fill bytes
            if (!in.read(reinterpret_cast<char*>(marker + 1), 1)) {
                return false;
            }
        }
        const unsigned char m = marker[1];
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            continue;  // markers without a length
        }
        unsigned char lengthBytes[2];
        if (!in.read(reinterpret_cast<char*>(lengthBytes), 2)) {
            return false;
        }
        const uint16_t length = Big16(lengthBytes);
        // The length includes its own two bytes. A smaller value would make the seek below go
        // backwards.
        if (length < 2) {
            return false;
        }
        // C4, C8 and CC lie inside the range but are not frame headers, so they are stepped over
        // like other segments.
        const bool startOfFrame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (startOfFrame) {
            unsigned char frame[5];
            // Seven is the two length bytes plus the five read here: one of sample precision, two
            // of height, two of width. Height comes first, hence the swapped offsets below.
            if (length < 7 || !in.read(reinterpret_cast<char*>(frame), 5)) {
                return false;
            }
            size = {Big16(frame + 3), Big16(frame + 1)};
            return true;
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return false;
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
    // A file shorter than 32 bytes leaves the stream in a failed state, in which JpegSize could
    // neither seek nor read.
    in.clear();
    static const unsigned char PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok = false;
    if (got >= 24 && std::memcmp(head, PNG, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        format = "PNG";
        const uint32_t w = Big32(head + 16), h = Big32(head + 20);
        // The upper bounds keep the values within the int fields of ::cv::Size.
        ok = w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
        size = {static_cast<int>(w), static_cast<int>(h)};
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        format = "JPEG";
        ok = JpegSize(in, size) && size.width > 0 && size.height > 0;
    } else if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        format = "BMP";
        const int32_t w = Little32(head + 18), h = Little32(head + 22);
        // A negative height means rows stored top to bottom, so its magnitude is the size.
        // INT32_MIN is refused because its negation does not fit.
        ok = w > 0 && h != 0 && h != INT32_MIN;
        size = {w, h < 0 ? -h : h};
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
    // The pixel limit can refuse an image whose sides both pass: 8192x6000 is 49,152,000 and is
    // accepted, 8192x6200 is 50,790,400 and is not.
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
