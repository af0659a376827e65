/*
 * Turns a picture file into RGBA rows from the top, choosing the decoder by the file's leading
 * bytes. Read hands a PNG on by its path, but loads a JPEG or BMP whole into memory and decodes it
 * from there. The BMP path checks header, size, format, masks, palette and pixel extent in that
 * order, because the pixel loop at its end indexes the bytes with no checks of its own. On failure
 * the result is false with a message set, and the output image is left as it was.
 */
#include "backend/image/ImageFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "backend/jpeg/JpegImage.h"

namespace imagefile {

namespace {

// Joins the bytes by hand, so neither host byte order nor alignment matters. The uint8_t casts
// stop a char of 0x80 or more from sign-extending over the higher bytes. There is no bounds check:
// the caller must know that at + 3 lies inside the string.
uint32_t Little32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) |
           (uint32_t(uint8_t(b[at + 2])) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24);
}
uint16_t Little16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

// The shift and width of a BMP bit-field mask, to widen its channel to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    // Counts the zero bits below the mask, then the run of ones: 0x0000FF00 gives shift 8 and bits
    // 8. A zero mask must leave early, since the first loop would never meet a set bit.
    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) {
            return;
        }
        while (((m >> shift) & 1u) == 0) {
            ++shift;
        }
        // The bound keeps the shift amount below 32, which a mask reaching the top bit would
        // otherwise exceed.
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1u) != 0) {
            ++bits;
        }
    }
    // Wide channels keep their top 8 bits, so 1023 in 10 bits becomes 255. Narrow ones are scaled
    // so that full stays full: 16 in 5 bits becomes 16 * 255 / 31 = 131. A channel with no mask
    // yields `missing`.
    uint8_t From(uint32_t pixel, uint8_t missing) const {
        if (bits == 0) {
            return missing;
        }
        const uint32_t v = (pixel & mask) >> shift;
        // Capped at 31 because shifting a 32-bit value by 32 is undefined; the result is used only
        // below 8 bits.
        const uint32_t top = (1u << std::min(bits, 31)) - 1u;
        return static_cast<uint8_t>(bits >= 8 ? v >> (bits - 8) : v * 255u / top);
    }
};

constexpr uint32_t BI_RGB = 0, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
// With both sides at most 65536, the pixel data is at most 2^34 bytes, so the 64-bit size sums
// below cannot overflow.
constexpr int64_t MAX_SIDE = 1 << 16;

}  // namespace

bool DecodeBmp(const std::string& b, const std::string& name, Image& out, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = name + ": " + why;
        return false;
    };
    // These 54 bytes cover the fixed header fields read below, the last of which ends at offset
    // 50.
    if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') {
        return fail("not a BMP image (too short, or no BMP header)");
    }
    const uint32_t pixelsAt = Little32(b, 10);
    const uint32_t headerSize = Little32(b, 14);
    // Added in 64 bits, so a huge header size cannot wrap round and pass.
    if (headerSize < 40 || 14 + uint64_t(headerSize) > b.size()) {
        return fail("a BMP header of an unknown kind (older than Windows 3); save it as PNG");
    }
    // Held in 64 bits so that negating the lowest 32-bit height is defined; the side limit then
    // rejects it.
    const int64_t width = int32_t(Little32(b, 18));
    const int64_t signedHeight = int32_t(Little32(b, 22));
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;
    const int bitsPerPixel = Little16(b, 28);
    const uint32_t compression = Little32(b, 30);
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        std::ostringstream why;
        why << "a BMP image of " << width << "x" << signedHeight << " pixels cannot be read";
        return fail(why.str());
    }
    const bool bitFields = compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS;
    const bool supported = (compression == BI_RGB &&
                            (bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32)) ||
                           (bitFields && bitsPerPixel == 32);
    if (!supported) {
        std::ostringstream why;
        why << "a BMP image with " << bitsPerPixel << " bits a pixel"
            << (compression != BI_RGB && !bitFields ? " and compression" : "")
            << " cannot be read (only uncompressed 8, 24 and 32 bits); save it as PNG";
        return fail(why.str());
    }
    // The colour masks of 32-bit bit-field images follow a 40-byte header, or are inside a
    // longer one. Plain 32-bit pixels are blue, green, red and an unused byte.
    uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
    if (bitFields) {
        // The masks start at offset 54 in either layout. When only three are read, the alpha mask
        // stays zero and the pixels come out opaque.
        const int count = compression == BI_ALPHABITFIELDS || headerSize >= 56 ? 4 : 3;
        if (14 + 40 + uint64_t(count) * 4 > b.size()) {
            return fail("a BMP image cut short in its colour masks");
        }
        for (int i = 0; i < count; ++i) {
            masks[i] = Little32(b, 14 + 40 + size_t(i) * 4);
        }
    }
    // The palette of an 8-bit image: blue, green, red and a spare byte an entry.
    std::vector<uint8_t> palette;
    if (bitsPerPixel == 8) {
        uint32_t entries = Little32(b, 46);
        // Zero means a full palette of 256 entries, and larger counts are cut to what a byte can
        // index.
        entries = entries == 0 || entries > 256 ? 256 : entries;
        const uint64_t at = 14 + uint64_t(headerSize);
        if (at + uint64_t(entries) * 4 > b.size()) {
            return fail("a BMP image cut short in its palette");
        }
        palette.assign(b.begin() + at, b.begin() + at + entries * 4);
        // Padding to 256 entries keeps every possible pixel byte inside the palette; an index past
        // the stored entries gives black.
        palette.resize(256 * 4, 0);
    }
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    const uint64_t stride = ((uint64_t(width) * bitsPerPixel + 31) / 32) * 4;
    // The offset is tested first, so the subtraction cannot go below zero.
    if (pixelsAt > b.size() || stride * height > b.size() - pixelsAt) {
        return fail("a BMP image cut short: its pixels do not fit in the file");
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    Image image;
    image.width = int(width);
    image.height = int(height);
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int64_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with 4 rows, output row 0 comes
        // from stored row 3.
        const auto* row = reinterpret_cast<const uint8_t*>(b.data()) + pixelsAt +
                          stride * uint64_t(topDown ? y : height - 1 - y);
        uint8_t* to = image.rgba.data() + size_t(y) * size_t(width) * 4;
        for (int64_t x = 0; x < width; ++x, to += 4) {
            if (bitsPerPixel == 8) {
                const uint8_t* entry = palette.data() + size_t(row[x]) * 4;
                to[0] = entry[2], to[1] = entry[1], to[2] = entry[0], to[3] = 255;
            } else if (bitsPerPixel == 24) {
                const uint8_t* p = row + x * 3;
                to[0] = p[2], to[1] = p[1], to[2] = p[0], to[3] = 255;
            } else {
                const uint8_t* p = row + x * 4;
                const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                   (uint32_t(p[3]) << 24);
                to[0] = red.From(v, 0), to[1] = green.From(v, 0), to[2] = blue.From(v, 0);
                to[3] = alpha.From(v, 255);
            }
        }
    }
    out = std::move(image);
    return true;
}

bool Read(const std::filesystem::path& file, Image& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened; check the path and its permissions";
        return false;
    }
    char magic[8] = {};
    in.read(magic, sizeof magic);
    // A file shorter than 8 bytes gives a shorter string, so the tests below look at the size
    // before the bytes.
    const std::string head(magic, size_t(in.gcount()));
    if (head.size() == 8 && head == "\x89PNG\r\n\x1a\n") {
        return pngfile::Read(file, out, error);
    }
    const bool jpeg = head.size() >= 3 && head.compare(0, 3, "\xFF\xD8\xFF") == 0;
    const bool bmp = head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
    if (!jpeg && !bmp) {
        error = file.string() + ": not a PNG, JPEG or BMP image";
        return false;
    }
    // Reading a file shorter than 8 bytes sets the fail flag, and seekg would then do nothing
    // until it is cleared.
    in.clear();
    in.seekg(0);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bmp) {
        return DecodeBmp(bytes, file.string(), out, error);
    }
    std::string why;
    auto decoded = backend::JpegImage::Decode(bytes, why);
    if (!decoded) {
        // The decoder sees only bytes, so the file's name is added to its message here.
        error = file.string() + ": " + why;
        return false;
    }
    out.width = decoded->width;
    out.height = decoded->height;
    out.rgba = std::move(decoded->rgba);
    return true;
}

}  // namespace imagefile
