/*
 * Checks the JPEG header reader against files a real encoder makes, then against damaged bytes.
 * The good tests encode a generated picture at a known size and quality and expect the parser to
 * give both back. The bad cases are hand-made byte strings or pieces of one good file, and each
 * must be refused with an error that holds an expected phrase.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "backend/jpeg/TurboJpegEncoder.h"
#include "main/runner/JpegInfo.h"

namespace {

std::string Encode(int width, int height, int quality) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<unsigned char>(i * 7);
    }
    backend::TurboJpegEncoder encoder;
    return encoder.EncodeRgba(rgba.data(), width, height, quality);
}

// The quality has to be worked out from the quantization tables, which libjpeg scales by 5000 / q
// below 50 and by 200 - 2q from 50 up: 49, 50 and 51 give 102, 100 and 98 percent.
TEST(JpegInfo, ReadsTheSizeAndTheQualityOfTheEncodersFiles) {
    // Both sides of the scale's turn at 50, and both ends.
    for (int quality : {1, 10, 49, 50, 51, 75, 89, 90, 99, 100}) {
        std::string error;
        auto info = JpegInfo::Parse(Encode(48, 20, quality), error);
        ASSERT_TRUE(info) << quality << ": " << error;
        EXPECT_EQ(info->width, 48);
        EXPECT_EQ(info->height, 20);
        EXPECT_EQ(info->components, 3);
        EXPECT_FALSE(info->progressive);
        EXPECT_EQ(info->quality, quality);
    }
}

TEST(JpegInfo, AFileWithOtherTablesHasNoQuality) {
    std::string bytes = Encode(16, 16, 80);
    // The first table's first value, after DQT (FF DB), its length and the table's id byte.
    size_t dqt = bytes.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    // One value off by one is enough: the table is no longer the one any quality gives, so none
    // may be named, yet the file still parses.
    bytes[dqt + 5] = static_cast<char>(bytes[dqt + 5] + 1);
    std::string error;
    auto info = JpegInfo::Parse(bytes, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->width, 16);
    EXPECT_FALSE(info->quality);
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* error;  // a part of it
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// If the marker is absent, find gives npos and the whole string comes back.
std::string Cut(const std::string& bytes, const char* before) {
    return bytes.substr(0, bytes.find(before));
}

class JpegInfoBad : public testing::TestWithParam<BadCase> {};

TEST_P(JpegInfoBad, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(JpegInfo::Parse(GetParam().bytes, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

const std::string GOOD = Encode(16, 8, 100);

// Strings with a zero byte pass their length, since a plain literal would end at the zero: FF D8
// 00 01 would shrink to 2 bytes. In the bad-id table the length 0x43 is 67 = 2 + 1 + 64, so only
// the id 7 is wrong.
INSTANTIATE_TEST_SUITE_P(
    Files, JpegInfoBad,
    testing::Values(
        BadCase{"Empty", "", "not a JPEG file"},
        BadCase{"APng", "\x89PNG\r\n\x1a\n", "not a JPEG file"},
        BadCase{"OnlyTheStart", "\xFF\xD8", "ends before its first scan"},
        BadCase{"CutInsideASegment", GOOD.substr(0, 30), "runs past the end of the file"},
        BadCase{"NoFrameHeader", Cut(GOOD, "\xFF\xC0") + GOOD.substr(GOOD.find("\xFF\xDA")),
                "no frame header"},
        BadCase{"EndBeforeAScan", std::string("\xFF\xD8\xFF\xD9", 4), "end marker"},
        BadCase{"GarbageWhereAMarkerIs", std::string("\xFF\xD8\x00\x01", 4), "a marker is missing"},
        BadCase{"ATableWithABadId",
                std::string("\xFF\xD8\xFF\xDB\x00\x43\x07", 7) + std::string(64, '\x01'),
                "quantization table is malformed"},
        BadCase{"AShortFrameHeader", std::string("\xFF\xD8\xFF\xC0\x00\x04\x08\x00", 8),
                "frame header is cut short"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
