/*
 * Saves textures through the gallery into a temporary folder and looks at what is left on disk,
 * then tests the JPEG encoder and decoder against each other. The gallery tests share a fixture
 * that supplies the folder, the encoder and a small texture; each builds its own gallery from
 * them. Refused saves must raise an error with a path, a reason and a trace. The encoder tests
 * need no folder: they encode in memory, decode the bytes and compare pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/jpeg/JpegImage.h"
#include "backend/jpeg/TurboJpegEncoder.h"
#include "engine/Files.h"
#include "engine/render/ImageTexture.h"
#include "main/harness/AppPaths.h"
#include "services/FileName.h"
#include "services/FolderGallery.h"

namespace fs = std::filesystem;

namespace {

class FolderGalleryTest : public ::testing::Test {
protected:
    // A new folder for each test, so a check that nothing was written cannot be upset by files of
    // an earlier test.
    void SetUp() override { pictures = MakeTempFolder("gallery"); }
    void TearDown() override { fs::remove_all(pictures); }

    fs::path pictures;
    backend::TurboJpegEncoder encoder;
    engine::ImageTexture texture{64, 48};
};

struct RefusedCase {
    const char* name;
    const char* album;
    const char* fileName;
    const char* reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

const RefusedCase REFUSED[] = {
    {"EmptyName", "Morvanta", "", "the file name is empty"},
    {"DotName", "Morvanta", ".", "names a folder"},
    {"DotDotName", "Morvanta", "..", "names a folder"},
    {"NameWithSlash", "Morvanta", "a/b.jpg", "holds a path separator"},
    {"NameClimbingOut", "Morvanta", "../b.jpg", "holds a path separator"},
    {"AlbumClimbingOut", "..", "b.jpg", "the album is not a plain folder name"},
    {"AlbumWithSlash", "Morvanta/x", "b.jpg", "the album is not a plain folder name"},
    {"NotAJpegName", "Morvanta", "b.png", "only JPEG images"},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FolderGalleryRefuses : public FolderGalleryTest,
                             public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FolderGalleryRefuses, RaisesThePathAndTheReasonAndWritesNothing) {
    const RefusedCase& c = GetParam();
    services::FolderGallery gallery(pictures, encoder);
    try {
        gallery.SaveImage(texture, c.album, c.fileName);
        // FAIL returns from the test body and by default throws nothing, so the handler below sees
        // only what SaveImage raised.
        FAIL() << "the save went through";
    } catch (const services::GalleryError& e) {
        EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()), "Cannot save " + e.Path() + ": " + e.Reason());
        EXPECT_FALSE(e.Trace().empty());
    }
    // Not even the album may be left behind: "b.png" comes with a valid album name, and its folder
    // must still not appear.
    EXPECT_TRUE(fs::is_empty(pictures));
}

INSTANTIATE_TEST_SUITE_P(Names, FolderGalleryRefuses, ::testing::ValuesIn(REFUSED),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderGalleryTest, MakesTheAlbumAndReplacesAFileOfTheSameName) {
    services::FolderGallery gallery(pictures, encoder);
    // Sets every byte, alpha included, to 200 for the first save and to 20 for the second. The
    // levels are so far apart that JPEG loss cannot blur which save the file holds.
    texture.Pixels().assign(texture.Pixels().size(), 200);
    gallery.SaveImage(texture, "Morvanta", "shot.jpg");
    texture.Pixels().assign(texture.Pixels().size(), 20);
    gallery.SaveImage(texture, "Morvanta", "shot.jpg");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(pictures / "Morvanta")) {
        files.push_back(entry.path().filename());
    }
    // Exactly one entry: no second copy under another name and no leftover temporary file.
    ASSERT_EQ(files, std::vector<fs::path>{"shot.jpg"});
    std::string error;
    auto image = backend::JpegImage::Decode(
        engine::ReadFile(pictures / "Morvanta" / "shot.jpg", error).value_or(""), error);
    ASSERT_TRUE(image) << error;
    EXPECT_NEAR(image->rgba[0], 20, 1);
    // The mask drops the set-id and sticky bits; the rest must be exactly 0644, so that other
    // users' programs can read the picture but not change it.
    EXPECT_EQ(fs::status(pictures / "Morvanta" / "shot.jpg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(FolderGalleryTest, AnEncoderFailureIsRaisedAsAGalleryError) {
    services::FolderGallery gallery(pictures, encoder);
    // Takes the pixels away so that the encoder fails while the album and file name are both
    // valid.
    texture.Release();
    try {
        gallery.SaveImage(texture, "Morvanta", "shot.jpg");
        FAIL() << "an empty texture was saved";
    } catch (const services::GalleryError& e) {
        EXPECT_NE(e.Reason().find("cannot encode the image"), std::string::npos) << e.what();
        // The last trace entry names the encoder, so the original place of the failure survives
        // the change of exception type.
        EXPECT_NE(e.Trace().back().find("JpegEncoder::Encode"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(pictures / "Morvanta" / "shot.jpg"));
}

// [SECTION] the encoder itself: what goes in comes out

struct EncodeCase {
    const char* name;
    int width, height, quality;
    const char* subsampling;
    // In levels of 0 to 255, for the worst single channel of the whole image and not an average.
    int maxError;  // largest channel difference after the round trip
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

// Quality 100 at 4:4:4 keeps a smooth gradient within the rounding of the colour conversion
// there and back (up to 4 levels); 75 at 4:2:0 is visibly lossier.
const EncodeCase ENCODE_CASES[] = {
    {"FullQualityPortrait", 90, 160, 100, "4:4:4", 4},
    {"FullQualityOddSize", 33, 17, 100, "4:4:4", 4},
    {"CameraQuality", 160, 90, 75, "4:2:0", 24},
};

class JpegRoundTrip : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(JpegRoundTrip, DecodesToTheSameSizeAndNearlyTheSamePixels) {
    const EncodeCase& c = GetParam();
    engine::ImageTexture image(c.width, c.height);
    auto& px = image.Pixels();
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Four bytes per pixel, row after row: in the 90 wide image, x 1 and y 2 start at byte
            // (2 * 90 + 1) * 4 = 724. The cast makes the product size_t before it can overflow an
            // int.
            uint8_t* p = &px[(static_cast<size_t>(y) * c.width + x) * 4];
            // Red grows to the right and green with y, so a swapped axis or channel shows up as a
            // large error. At width 90 the last column is 89 * 255 / 90 = 252, within a byte.
            p[0] = static_cast<uint8_t>(x * 255 / c.width);
            p[1] = static_cast<uint8_t>(y * 255 / c.height);
            p[2] = 128;
            p[3] = 255;
        }
    }
    backend::TurboJpegEncoder encoder;
    std::string bytes = encoder.Encode(image, c.quality);
    ASSERT_GE(bytes.size(), 4u);
    // FF D8 is the marker that starts every JPEG stream.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8);
    std::string error;
    auto decoded = backend::JpegImage::Decode(bytes, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
    EXPECT_EQ(decoded->subsampling, c.subsampling);
    int worst = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        // Byte 3 of each pixel is alpha, which JPEG does not store, so it is left out of the
        // comparison.
        if (i % 4 != 3) {
            worst = std::max(worst, std::abs(int(px[i]) - int(decoded->rgba[i])));
        }
    }
    EXPECT_LE(worst, c.maxError);
}

INSTANTIATE_TEST_SUITE_P(Images, JpegRoundTrip, ::testing::ValuesIn(ENCODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegEncoder, RefusesBadQualitiesAndEmptyTextures) {
    backend::TurboJpegEncoder encoder;
    engine::ImageTexture image(8, 8);
    // The texture still holds pixels here, so only the quality can be at fault. Callers can tell
    // the two failures apart by type: invalid_argument for the quality, runtime_error for the
    // empty texture.
    EXPECT_THROW(encoder.Encode(image, 0), std::invalid_argument);
    EXPECT_THROW(encoder.Encode(image, 101), std::invalid_argument);
    image.Release();
    EXPECT_THROW(encoder.Encode(image, 100), std::runtime_error);
}

TEST(JpegImage, RefusesBytesThatAreNotAJpeg) {
    std::string error;
    // Unlike the encoder, the decoder reports bad input through its result and the error text,
    // without throwing.
    EXPECT_FALSE(backend::JpegImage::Decode("not a picture at all", error));
    EXPECT_NE(error.find("not a readable JPEG"), std::string::npos) << error;
}

}  // namespace
