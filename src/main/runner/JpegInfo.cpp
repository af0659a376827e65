/*
 * Walks the marker segments at the head of a JPEG and works out the quality it was encoded at from
 * its luminance quantization table. Read checks the file's size, loads it whole and hands the
 * bytes to Parse, which collects quantization tables and the frame's size until the first scan
 * begins. Parse then compares the table the frame names with the ones StandardLuminance computes
 * for qualities 1 to 100. Bytes that cannot be followed give no result and a reason in error; a
 * table that matches none still gives a result, with quality left empty.
 */
#include "main/runner/JpegInfo.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace {

// The luminance table of the JPEG standard's example (its Annex K), in natural (row) order.
constexpr std::array<unsigned short, 64> STANDARD_LUMINANCE = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};

// The natural-order index of each coefficient in the zigzag order a file stores tables in.
constexpr std::array<int, 64> ZIGZAG_TO_NATURAL = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The cast matters where char is signed: without it a 0xFF byte would read as -1 and no marker
// would match.
int Byte(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// Big-endian, as JPEG stores its numbers: the bytes 0x01 0x2C give 300. The caller makes sure that
// at + 1 is inside the bytes.
int Word(std::string_view bytes, size_t at) {
    return (Byte(bytes, at) << 8) | Byte(bytes, at + 1);
}

}  // namespace

void JpegInfo::StandardLuminance(int quality, unsigned short (&table)[64]) {
    quality = std::clamp(quality, 1, 100);
    // Quality 50 gives 100, the table unchanged; 25 gives 200, doubled; 75 gives 50, halved; 100
    // gives 0.
    const long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    for (size_t k = 0; k < 64; ++k) {
        // Adding 50 rounds to the nearest whole: the first entry, 16, at quality 75 is (16 * 50 +
        // 50) / 100 = 8.
        long value =
            (STANDARD_LUMINANCE[static_cast<size_t>(ZIGZAG_TO_NATURAL[k])] * scale + 50) / 100;
        // Quality 100 scales every entry to 0, which becomes 1 here; at quality 1 every entry
        // passes 255 and is cut to it.
        table[k] = static_cast<unsigned short>(std::clamp(value, 1L, 255L));
    }
}

std::optional<JpegInfo> JpegInfo::Parse(std::string_view bytes, std::string& error) {
    if (bytes.size() < 2 || Byte(bytes, 0) != 0xFF || Byte(bytes, 1) != 0xD8) {
        error = "not a JPEG file (it does not begin with the JPEG start marker)";
        return std::nullopt;
    }
    // Indexed by the table id in the file, 0 to 3, and kept in the file's zigzag order so that
    // they compare directly with StandardLuminance.
    unsigned short tables[4][64] = {};
    bool haveTable[4] = {};
    int luminanceTable = -1;
    JpegInfo info;
    bool frame = false;
    size_t at = 2;
    while (true) {
        // A marker: 0xFF, any fill bytes 0xFF, then its code.
        if (at >= bytes.size() || Byte(bytes, at) != 0xFF) {
            error = at >= bytes.size() ? "the file ends before its first scan"
                                       : "a marker is missing where one must be";
            return std::nullopt;
        }
        while (at < bytes.size() && Byte(bytes, at) == 0xFF) {
            ++at;
        }
        if (at >= bytes.size()) {
            error = "the file ends before its first scan";
            return std::nullopt;
        }
        const int marker = Byte(bytes, at++);
        // These markers stand alone, so reading a length after them would take the next marker for
        // one.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue;  // no length
        }
        if (marker == 0xD9) {
            error = "the file ends (end marker) before its first scan";
            return std::nullopt;
        }
        // The length counts its own two bytes, so less than 2 is malformed. Refusing it also makes
        // each segment move the position forward, so the loop ends.
        if (at + 2 > bytes.size() || Word(bytes, at) < 2 ||
            at + static_cast<size_t>(Word(bytes, at)) > bytes.size()) {
            error = "a segment runs past the end of the file";
            return std::nullopt;
        }
        const size_t end = at + static_cast<size_t>(Word(bytes, at));
        size_t p = at + 2;
        if (marker == 0xDA) {  // the first scan: the header is over
            break;
        }
        if (marker == 0xDB) {  // quantization tables
            while (p < end) {
                const int precision = Byte(bytes, p) >> 4;
                const int id = Byte(bytes, p) & 0x0F;
                const size_t size = precision ? 128 : 64;
                // One segment may hold several tables, so each is checked against the segment's
                // end before it is copied.
                if (id > 3 || p + 1 + size > end) {
                    error = "a quantization table is malformed";
                    return std::nullopt;
                }
                for (size_t k = 0; k < 64; ++k) {
                    tables[id][k] = static_cast<unsigned short>(
                        precision ? Word(bytes, p + 1 + 2 * k) : Byte(bytes, p + 1 + k));
                }
                haveTable[id] = true;
                p += 1 + size;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {  // a frame header (DHT, JPG and DAC share the range)
            if (end - p < 6) {
                error = "the frame header is cut short";
                return std::nullopt;
            }
            info.height = Word(bytes, p + 1);
            info.width = Word(bytes, p + 3);
            info.components = Byte(bytes, p + 5);
            info.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            // The first component's entry is its id, its sampling factors and its table id, at p +
            // 6 to p + 8, hence the 9 bytes.
            if (info.components > 0 && end - p >= 9) {
                luminanceTable = Byte(bytes, p + 8) & 0x03;
            }
            frame = true;
        }
        at = end;
    }
    if (!frame) {
        error = "no frame header (size) before the first scan";
        return std::nullopt;
    }
    // Done after the loop because a table may come after the frame header that names it, or be
    // replaced by a later one with the same id.
    if (luminanceTable >= 0 && haveTable[luminanceTable]) {
        for (int q = 1; q <= 100 && !info.quality; ++q) {
            unsigned short standard[64];
            StandardLuminance(q, standard);
            if (std::equal(std::begin(standard), std::end(standard), tables[luminanceTable])) {
                info.quality = q;
            }
        }
    }
    return info;
}

std::optional<JpegInfo> JpegInfo::Read(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot be read: " + ec.message();
        return std::nullopt;
    }
    // Checked before reading, so that an oversized file is never loaded into memory.
    if (size > MAX_FILE_BYTES) {
        error = "is larger than the " + std::to_string(MAX_FILE_BYTES / (1024 * 1024)) +
                " MB a picture of the app can be";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    // An empty file gets this far and is refused by Parse for lacking the start marker.
    return Parse(buffer.str(), error);
}
