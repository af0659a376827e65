// Uses every library of the web build's prefix once, as WebAssembly under node: a fault in how one
// was built (a wrong size_t, exceptions compiled out, a codec or module missing, an image library
// that mangles pixels) shows here before it shows in the app.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <png.h>
#include <sndfile.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <tiny_gltf.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Sends known data through the compression, image and sound libraries and compares what comes
// back, exactly for zlib and PNG and within a tolerance for JPEG and 16-bit WAV. Gradient supplies
// the pixels of both image tests, FreeTypeFace opens the embedded font for both glyph tests, and
// SyntheticScene draws the picture in which two OpenCV tests recover a transform they applied
// themselves. No test uses another's results, so each can run alone. An ASSERT guards what later
// lines depend on, as it leaves the test at once, while an EXPECT records the failure and goes on.
static_assert(sizeof(size_t) == 4, "the web build is wasm32");

namespace {

constexpr const char* kFont = "/fonts/DejaVuSans.ttf";  // embedded with --embed-file

// Rows are packed without padding, channels interleaved, which is what a stride or pitch of 0
// means to the image libraries below. Each channel is offset by 40, so swapped channels change the
// result. For 37 × 23 pixels, the last one (x 36, y 22) has 248 + 92 + 120 = 460 in channel 3,
// stored as 460 % 256 = 204.
std::vector<uint8_t> Gradient(int width, int height, int channels) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                pixels[static_cast<size_t>((y * width + x) * channels + c)] =
                    static_cast<uint8_t>((x * 255 / width + y * 97 / height + c * 40) % 256);
            }
        }
    }
    return pixels;
}

// The text repeats every 17 lines, 279 bytes, well inside deflate's 32 KB window, so packing to
// under a tenth is easily reached.
TEST(Zlib, InflatesWhatItDeflated) {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "Tyrannosaurus " + std::to_string(i % 17) + "\n";
    // In and out value: compress2 reads it as the room in the buffer and overwrites it with the
    // bytes used. compressBound gives the worst case, so the buffer cannot be too small.
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), Z_BEST_COMPRESSION),
              Z_OK);
    EXPECT_LT(packedSize, text.size() / 10);

    // The zeroed struct makes inflateInit use zlib's default allocators. The macro also passes the
    // header's version and struct size, so a header that doesn't fit the library fails here.
    z_stream stream{};
    ASSERT_EQ(inflateInit(&stream), Z_OK);
    // Z_FINISH expects to inflate everything in one call, so the whole text must fit. The 16 spare
    // bytes let output that is too long show up in total_out instead of being cut at the expected
    // length.
    std::string out(text.size() + 16, '\0');
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packedSize);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_EQ(out, text);
}

TEST(Png, DecodesWhatItEncoded) {
    constexpr int kW = 37, kH = 23;
    const std::vector<uint8_t> rgba = Gradient(kW, kH, 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kW;
    image.height = kH;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no memory given, this call only works out the size of the file; the second call writes
    // it and sets size to the bytes written.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr))
        << image.message;
    png_image_free(&image);

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&read, file.data(), size)) << read.message;
    EXPECT_EQ(read.width, static_cast<png_uint_32>(kW));
    EXPECT_EQ(read.height, static_cast<png_uint_32>(kH));
    // Reading the header filled in the file's own format; this asks for RGBA instead. It must come
    // before PNG_IMAGE_SIZE, which computes the buffer size from the format: 37 × 23 × 4 = 3404
    // bytes.
    read.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, back.data(), 0, nullptr)) << read.message;
    EXPECT_EQ(back, rgba);
}

// JPEG is lossy, so the pixels are compared by their mean difference. Quality 95 and 4:4:4, which
// keeps colour at full resolution, hold that loss low.
TEST(TurboJpeg, DecodesWhatItEncodedWithinTheQualityLoss) {
    constexpr int kW = 96, kH = 64;
    const std::vector<uint8_t> rgb = Gradient(kW, kH, 3);
    tjhandle encoder = tjInitCompress();
    ASSERT_NE(encoder, nullptr);
    // A null pointer with size 0 makes tjCompress2 allocate the buffer. It belongs to the caller
    // and outlives the encoder, and must be released with tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    ASSERT_EQ(
        tjCompress2(encoder, rgb.data(), kW, 0, kH, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_444, 95, 0),
        0)
        << tjGetErrorStr2(encoder);
    tjDestroy(encoder);
    ASSERT_GT(jpegSize, 2u);
    // FF D8 is the start-of-image marker that opens a JPEG stream.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    ASSERT_EQ(
        tjDecompressHeader3(decoder, jpeg, jpegSize, &width, &height, &subsampling, &colorspace),
        0);
    EXPECT_EQ(width, kW);
    EXPECT_EQ(height, kH);
    std::vector<uint8_t> back(rgb.size());
    ASSERT_EQ(tjDecompress2(decoder, jpeg, jpegSize, back.data(), kW, 0, kH, TJPF_RGB, 0), 0)
        << tjGetErrorStr2(decoder);
    tjDestroy(decoder);
    tjFree(jpeg);
    double error = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
        error += std::abs(int(rgb[i]) - int(back[i]));
    // The mean is over 96 × 64 × 3 = 18432 samples, so the summed difference must stay below
    // 73728.
    EXPECT_LT(error / double(rgb.size()), 4.0);
}

// Owns the library and the face for the length of a test. A constructor cannot report failure, so
// a library that doesn't start or a font that doesn't open leaves face null, which callers must
// check first.
struct FreeTypeFace {
    FreeTypeFace() {
        if (FT_Init_FreeType(&library) == 0)
            FT_New_Face(library, kFont, 0, &face);
    }
    ~FreeTypeFace() {
        // The face goes first: FT_Done_FreeType also destroys the faces still open in the library,
        // so releasing one afterwards would touch freed memory.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST(FreeType, RendersAGlyphOfTheEmbeddedFont) {
    FreeTypeFace ft;
    ASSERT_NE(ft.face, nullptr) << "cannot open " << kFont;
    // A width of 0 means the same as the height.
    ASSERT_EQ(FT_Set_Pixel_Sizes(ft.face, 0, 48), 0);
    ASSERT_EQ(FT_Load_Char(ft.face, 'A', FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = ft.face->glyph->bitmap;
    EXPECT_GT(bitmap.rows, 25u);
    EXPECT_LT(bitmap.rows, 48u);
    EXPECT_GT(bitmap.width, 20u);
    int ink = 0, rowsWithInk = 0;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        int inRow = 0;
        for (unsigned x = 0; x < bitmap.width; ++x)
            inRow += bitmap.buffer[y * unsigned(bitmap.pitch) + x] > 128;
        ink += inRow;
        rowsWithInk += inRow > 0;
    }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(rowsWithInk, int(bitmap.rows));  // an 'A' has ink on every row of its box
}

TEST(HarfBuzz, ShapesWithTheFontsOwnGlyphsAndLigatures) {
    FreeTypeFace ft;
    ASSERT_NE(ft.face, nullptr);
    ASSERT_EQ(FT_Set_Pixel_Sizes(ft.face, 0, 32), 0);
    // The pixel size must be set before this, as the HarfBuzz font takes its scale from the face.
    // It holds its own reference to the face, given back by hb_font_destroy.
    hb_font_t* font = hb_ft_font_create_referenced(ft.face);
    auto shape = [&](const char* text, std::vector<hb_glyph_info_t>& glyphs, int& advance) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text, -1, 0, -1);
        // Sets direction, script and language from the text; hb_shape needs a direction. With no
        // feature list given, the default features apply, ligatures among them.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        // The infos live in the buffer, so they are copied out before it is destroyed.
        glyphs.assign(info, info + count);
        advance = 0;
        for (unsigned i = 0; i < count; ++i)
            advance += pos[i].x_advance;
        hb_buffer_destroy(buffer);
    };
    std::vector<hb_glyph_info_t> glyphs;
    int advance = 0;
    shape("Dino", glyphs, advance);
    ASSERT_EQ(glyphs.size(), 4u);
    const char* text = "Dino";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(glyphs[i].codepoint, FT_Get_Char_Index(ft.face, FT_ULong(text[i])));
    EXPECT_GT(advance, 32 * 64);  // four letters at 32 px are wider than one em (26.6 units)

    shape("fi", glyphs, advance);  // DejaVu Sans has the fi ligature: one glyph
    EXPECT_EQ(glyphs.size(), 1u);
    hb_font_destroy(font);
}

TEST(Sndfile, ReadsBackTheWavItWrote) {
    constexpr int kRate = 22050, kFrames = 2205;
    std::vector<float> tone(kFrames);
    for (int i = 0; i < kFrames; ++i)
        tone[size_t(i)] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / kRate);
    const char* path = "/tmp/tone.wav";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path, SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_float(out, tone.data(), kFrames), kFrames);
    // Closing completes the file and its header, so it must happen before the file is opened for
    // reading.
    sf_close(out);

    // libsndfile wants format to be 0 when it opens a file with a header for reading; the zeroed
    // struct sees to that.
    SF_INFO readInfo{};
    SNDFILE* in = sf_open(path, SFM_READ, &readInfo);
    ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(readInfo.samplerate, kRate);
    EXPECT_EQ(readInfo.channels, 1);
    EXPECT_EQ(readInfo.frames, kFrames);
    EXPECT_EQ(readInfo.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<float> back(kFrames);
    EXPECT_EQ(sf_readf_float(in, back.data(), kFrames), kFrames);
    sf_close(in);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_NEAR(back[size_t(i)], tone[size_t(i)], 2.0 / 32768) << i;
}

// The fixed seed gives the same picture on each call within a build. Later shapes cover earlier
// ones, which makes many corners for the feature detectors; every third shape is a circle.
cv::Mat SyntheticScene() {
    cv::Mat image(480, 640, CV_8UC1, cv::Scalar(128));
    cv::RNG rng(20240611);
    for (int i = 0; i < 160; ++i) {
        const cv::Point a(rng.uniform(0, 640), rng.uniform(0, 480));
        const cv::Scalar shade(rng.uniform(0, 256));
        if (i % 3 == 0) {
            cv::circle(image, a, rng.uniform(4, 30), shade, cv::FILLED);
        } else {
            cv::rectangle(image, a, a + cv::Point(rng.uniform(5, 60), rng.uniform(5, 60)), shade,
                          cv::FILLED);
        }
    }
    cv::GaussianBlur(image, image, cv::Size(3, 3), 0.8);
    return image;
}

TEST(OpenCv, FindsTheHomographyOfAWarpedSceneWithOrb) {
    const cv::Mat scene = SyntheticScene();
    // Maps scene points to warped ones. For (100, 100) the sums are 120 and 123 over a divisor of
    // 1.002, which gives about (119.8, 122.8).
    const cv::Matx33d truth(0.92, -0.12, 40.0, 0.10, 0.95, 18.0, 0.00006, -0.00004, 1.0);
    cv::Mat warped;
    cv::warpPerspective(scene, warped, cv::Mat(truth), scene.size());

    cv::Ptr<cv::ORB> orb = cv::ORB::create(1500);
    std::vector<cv::KeyPoint> k1, k2;
    cv::Mat d1, d2;
    orb->detectAndCompute(scene, cv::noArray(), k1, d1);
    orb->detectAndCompute(warped, cv::noArray(), k2, d2);
    ASSERT_GT(k1.size(), 300u);
    ASSERT_GT(k2.size(), 300u);
    std::vector<cv::DMatch> matches;
    // ORB descriptors are bit strings, so their distance is the number of differing bits.
    // Cross-checking keeps a pair only if each is the other's best match.
    cv::BFMatcher(cv::NORM_HAMMING, true).match(d1, d2, matches);
    std::vector<cv::Point2f> p1, p2;
    for (const cv::DMatch& m : matches) {
        p1.push_back(k1[size_t(m.queryIdx)].pt);
        p2.push_back(k2[size_t(m.trainIdx)].pt);
    }
    ASSERT_GE(p1.size(), 50u);
    // The order p1, p2 gives the same direction as truth. RANSAC drops pairs that miss by more
    // than 3 pixels, so some wrong matches do no harm.
    const cv::Mat found = cv::findHomography(p1, p2, cv::RANSAC, 3.0);
    ASSERT_FALSE(found.empty());
    // The two matrices are compared by where they send these points, which gives the error in
    // pixels.
    const std::vector<cv::Point2f> corners{{100, 100}, {540, 100}, {540, 380}, {100, 380}};
    std::vector<cv::Point2f> expected, got;
    cv::perspectiveTransform(corners, expected, cv::Mat(truth));
    cv::perspectiveTransform(corners, got, found);
    for (size_t i = 0; i < corners.size(); ++i)
        EXPECT_LT(cv::norm(expected[i] - got[i]), 2.0) << i;
}

TEST(OpenCv, TracksAShiftWithOpticalFlow) {
    const cv::Mat scene = SyntheticScene();
    cv::Mat shifted;
    const cv::Matx23d shift(1, 0, 3.5, 0, 1, -2.25);
    cv::warpAffine(scene, shifted, cv::Mat(shift), scene.size());
    std::vector<cv::Point2f> points, tracked;
    cv::goodFeaturesToTrack(scene, points, 200, 0.01, 10);
    ASSERT_GT(points.size(), 50u);
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(scene, shifted, points, tracked, status, error);
    std::vector<float> dx, dy;
    for (size_t i = 0; i < points.size(); ++i) {
        // A status of 0 means the point was lost, and its tracked position says nothing.
        if (!status[i])
            continue;
        dx.push_back(tracked[i].x - points[i].x);
        dy.push_back(tracked[i].y - points[i].y);
    }
    // Also ensures that the lists are not empty before their middle elements are read.
    ASSERT_GT(dx.size(), points.size() / 2);
    // The median ignores a few badly tracked points that would pull a mean away. Each list is
    // reordered on its own, so dx[i] and dy[i] no longer belong to the same point afterwards.
    std::nth_element(dx.begin(), dx.begin() + long(dx.size() / 2), dx.end());
    std::nth_element(dy.begin(), dy.begin() + long(dy.size() / 2), dy.end());
    EXPECT_NEAR(dx[dx.size() / 2], 3.5, 0.1);
    EXPECT_NEAR(dy[dy.size() / 2], -2.25, 0.1);
}

TEST(OpenCv, RunsOnOneThreadAndThrowsItsErrors) {
    // The reshape below must fail: the matrix has 2 × 3 = 6 single-channel elements, which cannot
    // be regrouped in fours.
    EXPECT_EQ(cv::getNumThreads(), 1);
    // Thrown inside the library, caught here: the library was built with exceptions.
    EXPECT_THROW(cv::Mat(2, 3, CV_8UC1).reshape(4), cv::Exception);
}

TEST(HeaderOnly, JsonGlmAndTinyGltfWork) {
    const nlohmann::json facts =
        nlohmann::json::parse(R"({"name": "Spinosaurus", "length_m": 15})");
    EXPECT_EQ(facts.at("name"), "Spinosaurus");
    EXPECT_THROW((void)nlohmann::json::parse("{broken"), nlohmann::json::parse_error);

    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    const glm::vec4 x = turn * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);

    // One triangle, its buffer inline.
    const std::string gltf = R"({
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": 36,
            "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
            "min": [0, 0, 0], "max": [1, 1, 0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]
    })";
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadASCIIFromString(&model, &error, &warning, gltf.data(),
                                           unsigned(gltf.size()), ""))
        << error;
    ASSERT_EQ(model.buffers.size(), 1u);
    ASSERT_EQ(model.buffers[0].data.size(), 36u);
    float y2 = 0;
    // Three vertices of three 4-byte floats fill the 36 bytes. The third starts at 24, so its y is
    // at 28. Copying bytes avoids reading a float through a pointer that may be misaligned.
    std::copy_n(model.buffers[0].data.data() + 28, sizeof y2,
                reinterpret_cast<unsigned char*>(&y2));
    EXPECT_EQ(y2, 1.0f);
    EXPECT_EQ(model.accessors.at(0).count, 3u);
}

TEST(GoogleMock, MatchesContainers) {
    const std::vector<int> legs{2, 2, 4};
    // ElementsAre checks length and order as well as values; Contains needs just one match.
    EXPECT_THAT(legs, ::testing::ElementsAre(2, 2, 4));
    EXPECT_THAT(legs, ::testing::Contains(4));
}

}  // namespace
