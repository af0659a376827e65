/*
 * Checks the mip chain, the release of pixels and the captured image that stands in for a real
 * screen. The mip tests fill a texture with repeatable noise, build the chain and compare each
 * level with a deliberately simple reference filter run on the level before it. The release test
 * follows the static live count, and the capture test boots a one-camera scene and reads back
 * pixels.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageTexture.h"
#include "engine/render/ScreenCapture.h"
#include "support/TestEngine.h"

namespace {

struct MipCase {
    const char* name;
    int width, height;
    std::vector<std::pair<int, int>> sizes;  // every level's size, base first
};

void PrintTo(const MipCase& c, std::ostream* os) {
    *os << c.name;
}

// Sizes halve rounding down and never go below 1. So 5 by 3 becomes 2 by 1, and 1 by 5 keeps its
// width of 1 while the height goes 5, 2, 1.
const MipCase MIP_CASES[] = {
    {"Even", 4, 4, {{4, 4}, {2, 2}, {1, 1}}},
    {"OddBoth", 5, 3, {{5, 3}, {2, 1}, {1, 1}}},
    {"Tall", 1, 5, {{1, 5}, {1, 2}, {1, 1}}},
    {"OnePixel", 1, 1, {{1, 1}}},
};

class ImageTextureMips : public ::testing::TestWithParam<MipCase> {};

// Level l + 1 from level l, written as plainly as it can be: each pixel the rounded mean of the
// 2×2 block below it, an odd last row or column taken twice.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& src, int w, int h) {
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    // The clamp takes effect when a side is 1: column 1 then falls back to column 0, which counts
    // twice. With a width of 5 the result is 2 wide and reads columns 0 to 3, so no clamping
    // happens.
    auto at = [&](int x, int y, int c) {
        return int(src[(static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)) * 4 + c]);
    };
    for (int y = 0; y < nh; ++y) {
        for (int x = 0; x < nw; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                          at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 before dividing rounds halves up: a sum of 2 is a mean of 0.5 and gives
                // 1. The largest sum, 4 × 255 = 1020, gives 255 and still fits the byte.
                out[(static_cast<size_t>(y) * nw + x) * 4 + c] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

TEST_P(ImageTextureMips, HalvesDownToOnePixelByBoxFiltering) {
    const MipCase& c = GetParam();
    engine::ImageTexture texture(c.width, c.height);
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& byte : texture.Pixels()) {
        byte = static_cast<uint8_t>(random());
    }
    texture.BuildMipmaps();
    // Has to stop the test on a mismatch, because the loop uses the level as an index into
    // c.sizes.
    ASSERT_EQ(texture.MipLevelCount(), static_cast<int>(c.sizes.size()));
    int w = c.width, h = c.height;
    for (int level = 1; level < texture.MipLevelCount(); ++level) {
        // The reference starts from the texture's own previous level, so a wrong level is reported
        // where it arises. The sizes are updated only afterwards, since Reference needs those of
        // the source.
        EXPECT_EQ(texture.MipLevel(level), Reference(texture.MipLevel(level - 1), w, h))
            << "level " << level;
        w = c.sizes[level].first;
        h = c.sizes[level].second;
        EXPECT_EQ(texture.MipLevel(level).size(), static_cast<size_t>(w) * h * 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageTextureMips, ::testing::ValuesIn(MIP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTexture, ReleaseFreesThePixelsAtOnceAndLowersTheLiveCount) {
    size_t before = engine::ImageTexture::LiveCount();
    engine::ImageTexture texture(8, 8);
    texture.BuildMipmaps();
    // The texture counts once, however many mip levels it has.
    EXPECT_EQ(engine::ImageTexture::LiveCount(), before + 1);
    uint64_t revision = texture.Revision();
    texture.Release();
    EXPECT_TRUE(texture.Empty());
    EXPECT_EQ(texture.MipLevelCount(), 0);
    EXPECT_GT(texture.Revision(), revision) << "a renderer drops its copy";
    EXPECT_EQ(engine::ImageTexture::LiveCount(), before);
    // The object is still in scope, so the count was lowered by Release and not by the destructor.
    // Releasing again must not lower it twice.
    texture.Release();
    EXPECT_EQ(engine::ImageTexture::LiveCount(), before) << "a second release changes nothing";
}

TEST(ScreenCaptureStandIn, GivesTheScreenSizeInTheMainCameraClearColour) {
    TestEngine t;
    t->GetScreen().SetNaturalSize(90, 160);
    t->GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    t->GetScenes().Register("Camera", [](engine::Scene& scene) {
        // The green value tests rounding, as 0.5 × 255 = 127.5 becomes 128, and the alpha of 0.3
        // must not reach the image.
        scene.CreateObject("Camera").AddComponent<engine::Camera>().SetClearColor(
            {1.0f, 0.5f, 0.0f, 0.3f});
    });
    t->Boot();
    t.Step(3);
    auto texture = engine::CaptureScreen(*t);
    ASSERT_EQ(texture->Width(), 160);
    ASSERT_EQ(texture->Height(), 90);
    const auto& px = texture->Pixels();
    // Looks at the first and the last pixel; the last one starts four bytes before the end, at
    // 57596 of 57600.
    for (size_t i : {size_t{0}, px.size() - 4}) {
        EXPECT_EQ(px[i], 255);
        EXPECT_EQ(px[i + 1], 128);
        EXPECT_EQ(px[i + 2], 0);
        EXPECT_EQ(px[i + 3], 255) << "the screen is opaque";
    }
}

}  // namespace
