// The backends' image loader: PNG, JPEG and BMP told from their bytes, and the files it refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backend/image/ImageFile.h"
#include "backend/jpeg/TurboJpegEncoder.h"

namespace {

namespace fs = std::filesystem;

// A 3x2 picture with a different colour in each pixel, RGBA.
std::vector<uint8_t> Pattern() {
    // Six pixels row by row from the top, four bytes each. Red climbs by 40, green falls by 30 and
    // blue climbs by 9, so swapped channels or flipped rows change the bytes: pixel 4, the middle
    // of the lower row, is 160, 80, 53, 255.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 6; ++i) {
        rgba.insert(rgba.end(), {uint8_t(40 * i), uint8_t(200 - 30 * i), uint8_t(17 + 9 * i), 255});
    }
    return rgba;
}

// Low byte first, the order BMP headers use, whatever the byte order of the host.
void Put16(std::string& b, uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b += char((v >> (8 * i)) & 0xFF);
    }
}

// The pattern as a BMP with `bits` a pixel (8: grey palette of the red channel), rows from the
// bottom or (topDown) from the top, `compression` as written in the header.
std::string Bmp(int bits, bool topDown, uint32_t compression = 0) {
    const std::vector<uint8_t> px = Pattern();
    const int w = 3, h = 2;
    // A BMP row is padded to a multiple of four bytes. Three pixels at 24 bits give (72 + 31) / 32
    // = 3 words, so 12 bytes, of which 9 are pixels; at 8 bits the row is 4 bytes, at 32 bits 12
    // with no padding.
    const int stride = ((w * bits + 31) / 32) * 4;
    const int paletteBytes = bits == 8 ? 256 * 4 : 0;
    std::string b = "BM";
    Put32(b, uint32_t(14 + 40 + paletteBytes + stride * h));
    Put32(b, 0);
    // Where the pixels begin: byte 54, or 1078 when the 1024-byte palette stands in between.
    Put32(b, uint32_t(14 + 40 + paletteBytes));
    Put32(b, 40);
    Put32(b, w);
    // A negative height marks rows stored from the top. The cast keeps its two's complement bits,
    // so -2 is written as FE FF FF FF.
    Put32(b, uint32_t(topDown ? -h : h));
    Put16(b, 1);
    Put16(b, uint16_t(bits));
    Put32(b, compression);
    Put32(b, uint32_t(stride * h));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // Entry i is the grey i, so a pixel's index is also its value. The braces append exactly four
    // chars, zeros included, where a C string would end at the first zero.
    for (int i = 0; bits == 8 && i < 256; ++i) {
        b += {char(i), char(i), char(i), 0};
    }
    for (int row = 0; row < h; ++row) {
        // Stored from the bottom, the first row in the file is picture row 1 and the second is row
        // 0.
        const int y = topDown ? row : h - 1 - row;
        std::string line;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &px[size_t(y * w + x) * 4];
            if (bits == 8) {
                line += char(p[0]);
            } else {
                // BMP keeps blue first, so the RGBA bytes go out in reverse.
                line += {char(p[2]), char(p[1]), char(p[0])};
                if (bits == 32) {
                    // The fourth byte is zero, yet the test expects alpha 255 back: the reader
                    // must not take this byte for alpha.
                    line += char(0);
                }
            }
        }
        line.resize(size_t(stride), '\0');
        b += line;
    }
    return b;
}

// Gives each test a directory of its own, named after the test, so files of different tests do not
// mix.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("morvanta-imagefile-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the caller gets the path.
        std::ofstream(_dir / name, std::ios::binary) << bytes;
        return _dir / name;
    }
    fs::path _dir;
};

TEST_F(ImageFileTest, ReadsPngJpegAndBmpByTheirBytesNotTheirNames) {
    const std::vector<uint8_t> pattern = Pattern();
    std::string error;
    ASSERT_TRUE(pngfile::Write(_dir / "pattern.png", 3, 2, pattern.data(), error)) << error;
    // The same PNG bytes under a JPEG name: reading them as a PNG shows that the extension does
    // not decide.
    fs::copy_file(_dir / "pattern.png", _dir / "named-like-a.jpg");
    backend::TurboJpegEncoder encoder;
    Write("pattern.jpeg", encoder.EncodeRgba(pattern.data(), 3, 2, 100));

    struct Case {
        const char* name;
        fs::path file;
        int tolerance;  // per channel: JPEG is lossy, the rest exact
        bool grey;      // the 8-bit BMP holds the red channel as grey
    } cases[] = {
        {"PNG", _dir / "pattern.png", 0, false},
        {"PNG named .jpg", _dir / "named-like-a.jpg", 0, false},
        {"JPEG", _dir / "pattern.jpeg", 12, false},
        {"BMP 24 bits, rows from the bottom", Write("b24.bmp", Bmp(24, false)), 0, false},
        {"BMP 32 bits, rows from the top", Write("b32.bmp", Bmp(32, true)), 0, false},
        {"BMP 8 bits with a palette", Write("b8.bmp", Bmp(8, false)), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imagefile::Image image;
        ASSERT_TRUE(imagefile::Read(c.file, image, error)) << error;
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        // Stops the test here on a wrong size, since the loop below indexes both buffers by the
        // pattern's length.
        ASSERT_EQ(image.rgba.size(), pattern.size());
        for (size_t i = 0; i < pattern.size(); ++i) {
            // For grey, every colour byte is expected to equal its pixel's red: byte 6, the blue
            // of pixel 1, is compared with pattern[4], which is 40. Alpha, at i % 4 == 3, stays
            // 255.
            const int expected = c.grey && i % 4 != 3 ? pattern[i - i % 4] : pattern[i];
            EXPECT_NEAR(int(image.rgba[i]), expected, c.tolerance) << "byte " << i;
        }
    }
}

TEST_F(ImageFileTest, RefusesWhatItCannotReadWithTheFileAndTheReason) {
    // The whole file is 54 + 24 = 78 bytes. Less 5, its header still promises 24 bytes of pixels
    // but 19 remain; cut to 20, it ends inside the 40-byte header that follows the first 14 bytes.
    const std::string bmp = Bmp(24, false);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"text", "just some words", "not a PNG, JPEG or BMP image"},
        {"empty", "", "not a PNG, JPEG or BMP image"},
        {"BMP cut short", bmp.substr(0, bmp.size() - 5), "its pixels do not fit in the file"},
        {"BMP header only", bmp.substr(0, 20), "not a BMP image"},
        {"BMP run-length compressed", Bmp(8, false, 1), "cannot be read (only uncompressed"},
        {"PNG signature only", "\x89PNG\r\n\x1a\n", "not a readable PNG file"},
        {"JPEG cut short", "\xFF\xD8\xFF\xE0\x00\x10JFIF", "JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, as opening the stream truncates it.
        const fs::path file = Write("bad.img", c.bytes);
        imagefile::Image image;
        std::string error;
        EXPECT_FALSE(imagefile::Read(file, image, error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    imagefile::Image image;
    std::string error;
    // A missing file gets a reason of its own, not the one for an unknown format.
    EXPECT_FALSE(imagefile::Read(_dir / "missing.png", image, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

// The files of tests/data/malformed/images that this loader refuses, with the reason it gives.
TEST(ImageFileMalformedTest, EachIsRefusedWithItsReason) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"bmp-height-min.bmp", "a BMP image of 16x-2147483648 pixels cannot be read"},
        {"cmyk.jpg",
         "a CMYK JPEG (colours for printing) is not read; save it as an RGB JPEG or PNG"},
        {"progressive-empty-scans.jpg",
         "a JPEG of more than 100 scans is not read (a progressive one has about ten); save it "
         "again as a plain JPEG or PNG"},
        {"jpeg-cut.jpg", "not a readable JPEG"},
        {"not-an-image.png", "not a PNG, JPEG or BMP image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = fs::path(MORVANTA_TEST_DATA_DIR) / "malformed/images" / c.file;
        imagefile::Image image;
        std::string error;
        EXPECT_FALSE(imagefile::Read(file, image, error));
        // Searching from position 0 only matches at the start, so the message must open with the
        // path and a colon, not merely contain them.
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
