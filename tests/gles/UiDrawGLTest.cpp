// Drawing the UI offscreen: rectangles, rounded corners, rotation, group opacity, pictures, text
// and the screen read back for screenshots.

#include <gtest/gtest.h>

#include "animation/TestKit.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "backend/image/PngFile.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/TextLabel.h"
#include "gles/GlTestContext.h"
#include "ui/UiTestScene.h"

namespace {

using engine::Color;
using engine::Rect;

constexpr Color RED{1, 0, 0, 1};
// The clear colour when no camera is in the scene.
const Color BACKGROUND = engine::Camera{}.ClearColor();

int Channel(float v) {
    return static_cast<int>(std::lround(v * 255.0f));
}

struct Probe {
    int x, y;
    Color expected;
    int tolerance;  // per channel, 0..255
};

struct DrawCase {
    const char* name;
    std::function<void(UiTestScene&)> build;
    std::vector<Probe> probes;
};

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

engine::ImageWidget& Box(UiTestScene& s, const char* name, Rect rect, Color color) {
    auto& image = s.Element(*s.canvas, name, rect).AddComponent<engine::ImageWidget>();
    image.SetColor(color);
    return image;
}

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

// A picture of one colour, `size` pixels a side.
std::shared_ptr<engine::ImageTexture> Picture(Color color, int size = 4) {
    auto picture = std::make_shared<engine::ImageTexture>(size, size);
    std::vector<uint8_t>& px = picture->Pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(Channel(color.r));
        px[i + 1] = uint8_t(Channel(color.g));
        px[i + 2] = uint8_t(Channel(color.b));
        px[i + 3] = uint8_t(Channel(color.a));
    }
    return picture;
}

const DrawCase DRAW_CASES[] = {
    {"SolidRectangle",
     [](UiTestScene& s) {
         Box(s, "Box", {50, 25, 100, 50}, RED);
     },
     {{100, 50, RED, 1}, {52, 27, RED, 1}, {10, 10, BACKGROUND, 1}, {160, 50, BACKGROUND, 1}}},
    // A radius of 20: the corner pixel lies 8 px outside the rounded edge; the edge's middle is in.
    {"RoundedCorners",
     [](UiTestScene& s) {
         Box(s, "Box", {50, 25, 100, 50}, RED).SetCornerRadius(20.0f);
     },
     {{51, 26, BACKGROUND, 1}, {148, 73, BACKGROUND, 1}, {100, 26, RED, 1}, {51, 50, RED, 1}}},
    // 100 × 20 turned a quarter about its centre (100, 50): now 20 wide and 100 tall.
    {"RotatedAboutPivot",
     [](UiTestScene& s) {
         Box(s, "Bar", {50, 40, 100, 20}, RED);
         s.engine->FindObject("Bar")->GetTransform().SetLocalEulerAngles({0, 0, 90});
     },
     {{100, 12, RED, 1}, {100, 88, RED, 1}, {60, 50, BACKGROUND, 1}, {140, 50, BACKGROUND, 1}}},
    {"GroupOpacityBlends",
     [](UiTestScene& s) {
         Box(s, "Box", {50, 25, 100, 50}, RED);
         s.engine->FindObject("Box")->AddComponent<engine::UiGroup>().SetOpacity(0.5f);
     },
     {{100, 50, Mix(BACKGROUND, RED, 0.5f), 3}}},
    // A bar turned 45 degrees: positive is counter-clockwise on screen, so its right end rises
    // (a turn the other way would put it at the lower right).
    {"RotationIsCounterClockwise",
     [](UiTestScene& s) {
         Box(s, "Bar", {50, 40, 100, 20}, RED);
         s.engine->FindObject("Bar")->GetTransform().SetLocalEulerAngles({0, 0, 45});
     },
     {{130, 20, RED, 1}, {70, 80, RED, 1}, {130, 80, BACKGROUND, 1}, {70, 20, BACKGROUND, 1}}},
    // A picture (not a plain box) fades with its group, and groups multiply down the tree.
    {"GroupOpacityOnAPicture",
     [](UiTestScene& s) {
         Box(s, "Photo", {50, 25, 100, 50}, {1, 1, 1, 1}).SetTexture(Picture(RED));
         s.engine->FindObject("Photo")->AddComponent<engine::UiGroup>().SetOpacity(0.5f);
     },
     {{100, 50, Mix(BACKGROUND, RED, 0.5f), 3}}},
    {"NestedGroupsMultiplyOnAPicture",
     [](UiTestScene& s) {
         auto& outer = s.Element(*s.canvas, "Outer", {0, 0, 200, 100});
         outer.AddComponent<engine::UiGroup>().SetOpacity(0.5f);
         auto& photo = s.Element(outer, "Photo", {50, 25, 100, 50});
         photo.AddComponent<engine::ImageWidget>().SetTexture(Picture(RED));
         photo.AddComponent<engine::UiGroup>().SetOpacity(0.5f);
     },
     {{100, 50, Mix(BACKGROUND, RED, 0.25f), 3}, {20, 50, BACKGROUND, 1}}},
    {"HiddenGroupDrawsNothing",
     [](UiTestScene& s) {
         Box(s, "Box", {50, 25, 100, 50}, RED);
         s.engine->FindObject("Box")->AddComponent<engine::UiGroup>().SetOpacity(0.0f);
     },
     {{100, 50, BACKGROUND, 1}}},
    {"LaterSiblingInFront",
     [](UiTestScene& s) {
         Box(s, "Back", {20, 20, 100, 60}, RED);
         Box(s, "Front", {60, 20, 100, 60}, Color{0, 0, 1, 1});
     },
     {{40, 50, RED, 1}, {100, 50, Color{0, 0, 1, 1}, 1}}},
    // The sprite is white on transparency, tinted by the widget's colour: tint where it is drawn,
    // the background where the picture is clear (the check mark leaves the top-left corner clear).
    {"SpriteTintedByColour",
     [](UiTestScene& s) {
         Box(s, "Icon", {0, 0, 100, 100}, RED).SetSprite("icon_check");
     },
     {{40, 75, RED, 24}, {5, 5, BACKGROUND, 1}}},
};

// A screen wider than tall: the phone turned to landscape (the natural size is always upright).
void Landscape(UiTestScene& scene) {
    scene.engine->GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
}

class UiDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(UiDraw, PixelsWhereExpected) {
    REQUIRE_GL_CONTEXT();
    UiTestScene scene(200, 100);
    Landscape(scene);
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    GetParam().build(scene);
    scene.engine->Step(1.0 / 60.0);
    auto image = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 200);
    ASSERT_EQ(image->Height(), 100);
    for (const Probe& p : GetParam().probes) {
        Rgba got = PixelAt(*image, p.x, p.y);
        SCOPED_TRACE(::testing::Message() << "pixel (" << p.x << ", " << p.y << ")");
        EXPECT_NEAR(got.r, Channel(p.expected.r), p.tolerance);
        EXPECT_NEAR(got.g, Channel(p.expected.g), p.tolerance);
        EXPECT_NEAR(got.b, Channel(p.expected.b), p.tolerance);
        EXPECT_EQ(got.a, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UiDraw, ::testing::ValuesIn(DRAW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture whose pixels change in place, marked changed, is drawn with its new pixels on the
// next frame (the texture is uploaded again only when the picture's revision moves).
TEST(UiDrawPicture, PixelsChangedInPlaceAreDrawnNextFrame) {
    REQUIRE_GL_CONTEXT();
    UiTestScene scene(200, 100);
    Landscape(scene);
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    std::shared_ptr<engine::ImageTexture> picture = Picture(RED);
    Box(scene, "Photo", {50, 25, 100, 50}, {1, 1, 1, 1}).SetTexture(picture);
    scene.engine->Step(1.0 / 60.0);
    Rgba before = PixelAt(*GlTestContext::Get().Renderer().ReadScreen(), 100, 50);
    EXPECT_NEAR(before.r, 255, 1);
    EXPECT_NEAR(before.b, 0, 1);

    std::vector<uint8_t>& px = picture->Pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 0;
        px[i + 2] = 255;
    }
    picture->MarkChanged();
    scene.engine->Step(1.0 / 60.0);
    Rgba after = PixelAt(*GlTestContext::Get().Renderer().ReadScreen(), 100, 50);
    EXPECT_NEAR(after.r, 0, 1);
    EXPECT_NEAR(after.b, 255, 1);
}

// Buttons are plain rounded boxes with an icon and a label on top: a row of them is drawn in one
// call, and still back to front (each label and icon over its own box, the later box over the
// earlier label).
TEST(UiDrawBatching, PlainBoxesIconsAndTextShareOneDrawCall) {
    REQUIRE_GL_CONTEXT();
    UiTestScene scene(400, 100);
    Landscape(scene);
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    const char* names[][2] = {
        {"FirstBox", "FirstLabel"}, {"SecondBox", "SecondLabel"}, {"ThirdBox", "ThirdLabel"}};
    for (int i = 0; i < 3; ++i) {
        float x = 20.0f + 110.0f * static_cast<float>(i);
        Box(scene, names[i][0], {x, 20, 120, 60}, RED).SetCornerRadius(12.0f);
        auto& label = scene.Element(*scene.canvas, names[i][1], {x, 20, 120, 60})
                          .AddComponent<engine::TextLabel>();
        label.SetText("Go");
        label.SetFontSize(28.0f);
        label.SetColor({0.1f, 0.1f, 0.1f, 1});
        const std::string icon = std::string(names[i][0]) + "Icon";
        Box(scene, icon.c_str(), {x + 4, 74, 20, 20}, {0.1f, 0.1f, 0.9f, 1})
            .SetSprite("icon_check");
    }
    scene.engine->Step(1.0 / 60.0);
    EXPECT_EQ(GlTestContext::Get().Renderer().LastFrame().drawCalls, 1);
    auto image = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(image);
    // x 135: inside the first box's right end, under the second box, which covers it
    Rgba overlap = PixelAt(*image, 135, 25);
    EXPECT_NEAR(overlap.r, 255, 1);
    EXPECT_NEAR(overlap.g, 0, 1);
    // the dark labels stand on the red boxes: each box holds dark pixels
    for (int i = 0; i < 3; ++i) {
        int dark = 0;
        for (int y = 20; y < 80; ++y) {
            for (int x = 30 + 110 * i; x < 130 + 110 * i; ++x) {
                dark += PixelAt(*image, x, y).r < 128 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 50) << names[i][1] << " was not drawn over its box";
        // the blue tick, tinted, stands on the box's lower left
        int blue = 0;
        for (int y = 74; y < 94; ++y) {
            for (int x = 24 + 110 * i; x < 44 + 110 * i; ++x) {
                Rgba p = PixelAt(*image, x, y);
                blue += p.b > 150 && p.r < 100 ? 1 : 0;
            }
        }
        EXPECT_GT(blue, 20) << names[i][0] << "'s icon was not drawn, tinted, over it";
    }
}

// [SECTION] text

// The columns and rows holding ink (pixels darker than the background by a clear margin).
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int count = 0;
};
Ink FindInk(const engine::ImageTexture& image) {
    Ink ink;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            if (PixelAt(image, x, y).g < Channel(BACKGROUND.g) - 60) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
        }
    }
    return ink;
}

struct TextCase {
    const char* name;
    const char* text;
    engine::TextAlign align;
    engine::TextVerticalAlign verticalAlign;
    // Where the ink must lie, in the label's rectangle (x 20..380, y 20..180 of a 400 × 200
    // screen), in pixels.
    int minLeft, maxRight, minTop, maxBottom;
    int minHeight;  // how tall the inked block is at least (several lines when wrapped)
    float size = 36.0f;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

const TextCase TEXT_CASES[] = {
    {"LeftTop", "Hello", engine::TextAlign::Left, engine::TextVerticalAlign::Top, 20, 200, 20, 80,
     15},
    {"RightBottom", "Hello", engine::TextAlign::Right, engine::TextVerticalAlign::Bottom, 200, 380,
     120, 180, 15},
    {"CentredMiddle", "Hi", engine::TextAlign::Center, engine::TextVerticalAlign::Middle, 150, 250,
     70, 130, 15},
    // Too long for one line: wrapped at spaces inside the width, several lines tall.
    {"WrapsInsideTheWidth", "The quick brown dinosaur jumps over the lazy volcano",
     engine::TextAlign::Left, engine::TextVerticalAlign::Top, 20, 380, 20, 180, 80},
    // A word longer than the box stays whole on one line, overflowing rather than broken.
    {"LongWordStaysWhole", "Tyrannosauruses", engine::TextAlign::Left,
     engine::TextVerticalAlign::Top, 20, 400, 20, 90, 15, 60.0f},
    {"NewlineBreaks", "One\nTwo\nThree", engine::TextAlign::Center,
     engine::TextVerticalAlign::Middle, 20, 380, 20, 180, 90},
    {"Utf8", "Größe · ÉLAN · Ñandú", engine::TextAlign::Center, engine::TextVerticalAlign::Middle,
     20, 380, 20, 180, 20},
};

class TextDraw : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextDraw, InkInsideTheLabelWhereAligned) {
    REQUIRE_GL_CONTEXT();
    const TextCase& c = GetParam();
    UiTestScene scene(400, 200);
    Landscape(scene);
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    auto& label =
        scene.Element(*scene.canvas, "Label", {20, 20, 360, 160}).AddComponent<engine::TextLabel>();
    label.SetText(c.text);
    label.SetFontSize(c.size);
    label.SetColor({0.1f, 0.1f, 0.1f, 1});
    label.SetAlign(c.align);
    label.SetVerticalAlign(c.verticalAlign);
    scene.engine->Step(1.0 / 60.0);
    auto image = GlTestContext::Get().Renderer().ReadScreen();
    Ink ink = FindInk(*image);
    ASSERT_GT(ink.count, 50) << "no text was drawn";
    EXPECT_GE(ink.left, c.minLeft);
    EXPECT_LE(ink.right, c.maxRight);
    EXPECT_GE(ink.top, c.minTop);
    EXPECT_LE(ink.bottom, c.maxBottom);
    EXPECT_GE(ink.bottom - ink.top, c.minHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextDraw, ::testing::ValuesIn(TEXT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizes are density-independent: the same label at twice the density is twice as tall.
TEST(TextDraw, SizeFollowsTheScreenDensity) {
    REQUIRE_GL_CONTEXT();
    int heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        UiTestScene scene(400, 200);
        Landscape(scene);
        scene.canvas->GetComponent<engine::CanvasScaler>()->SetFixedScale(0.0f);
        scene.engine->GetScreen().SetDpi(i == 0 ? 160.0f : 320.0f);
        GlTestContext::Get().Renderer().Attach(*scene.engine);
        auto& o = scene.canvas->CreateChild("Label");
        o.AddComponent<engine::RectTransform>().SetStretched({0, 0}, {1, 1});
        auto& label = o.AddComponent<engine::TextLabel>();
        label.SetText("Hd");
        label.SetFontSize(24.0f);
        label.SetColor({0.1f, 0.1f, 0.1f, 1});
        scene.engine->Step(1.0 / 60.0);
        Ink ink = FindInk(*GlTestContext::Get().Renderer().ReadScreen());
        heights[i] = ink.bottom - ink.top + 1;
    }
    EXPECT_NEAR(heights[1], heights[0] * 2, 3);
}

// [SECTION] reading the screen

// The screen read through the engine's capture interface, written as PNG and read back, gives
// the same pixels; a landscape screen is read in its turned size.
TEST(ScreenRead, CaptureRoundTripsThroughPng) {
    REQUIRE_GL_CONTEXT();
    UiTestScene scene(80, 120);
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    Box(scene, "Left", {0, 0, 60, 80}, RED);
    Box(scene, "Right", {60, 0, 60, 80}, Color{0, 0.5f, 1, 1});
    scene.engine->GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    scene.engine->Step(1.0 / 60.0);
    auto* capture = scene.engine->GetSystem<engine::ScreenCapture>();
    ASSERT_NE(capture, nullptr);
    auto image = capture->ReadScreen(*scene.engine);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), scene.engine->GetScreen().Width());
    EXPECT_EQ(image->Height(), scene.engine->GetScreen().Height());
    EXPECT_GT(image->Width(), image->Height());
    EXPECT_EQ(image->MipLevelCount(), 7);  // 120 × 80 halved down to 1 × 1

    testkit::TempDir folder;
    auto file = folder.Path() / "screen-read.png";
    std::string error;
    ASSERT_TRUE(pngfile::WriteTexture(file, *image, error)) << error;
    pngfile::Image back;
    ASSERT_TRUE(pngfile::Read(file, back, error)) << error;
    EXPECT_EQ(back.width, image->Width());
    EXPECT_EQ(back.height, image->Height());
    EXPECT_TRUE(back.rgba == image->Pixels());
    Rgba topLeft = PixelAt(*image, 2, 2);
    EXPECT_EQ(topLeft.r, 255);
    EXPECT_EQ(topLeft.b, 0);
}

}  // namespace
