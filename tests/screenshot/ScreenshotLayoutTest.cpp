/*
 * Takes one screenshot per phone size and orientation in a headless run, then measures the preview
 * that opens. The table of cases feeds one parameterized test, which opens the small scene, turns
 * the screen, takes the shot and reads the screen rectangle of each element. Two helpers judge
 * those rectangles, in pixels. The turn has to come before the shot, so that the layout whose
 * objects are looked up by name is the one that shows.
 */
#include <gtest/gtest.h>

#include "ScreenshotTestScene.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace screenshottest;

// The preview's layouts on the smallest, a common and the largest phone, both ways round: every
// button and the notification lie on the screen at no less than 48 dp high, the buttons never
// overlap one another or the image, and the image keeps the screenshot's shape.
struct LayoutCase {
    const char* name;
    int width, height;  // pixels, upright
    float dpi;
    bool landscape;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

const LayoutCase LAYOUT_CASES[] = {
    {"Small720Portrait", 720, 1280, 320.0f, false},
    {"Small720Landscape", 720, 1280, 320.0f, true},
    {"Common1080Portrait", 1080, 1920, 420.0f, false},
    {"Common1080Landscape", 1080, 1920, 420.0f, true},
    {"Large1440Portrait", 1440, 3040, 560.0f, false},
    {"Large1440Landscape", 1440, 3040, 560.0f, true},
};

// Strict comparisons, so rectangles that only share an edge do not overlap: x from 0 to 100 beside
// x from 100 to 200 passes.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The half pixel of slack for rounding applies to the far edges only; the near edges may not go
// below 0.
bool Inside(const engine::Rect& r, float width, float height) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= width + 0.5f && r.y + r.height <= height + 0.5f;
}

class PreviewLayoutOnPhones : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PreviewLayoutOnPhones, ButtonsAndImageFitWithoutOverlap) {
    const LayoutCase& c = GetParam();
    HeadlessHarness::Options options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    options.screenDpi = c.dpi;
    auto h = Open(c.landscape ? Scene::Mode3D : Scene::ModeAR, options);
    engine::Screen& screen = h->GetEngine().GetScreen();
    screen.RequestOrientation(c.landscape ? engine::ScreenOrientation::LandscapeLeft
                                          : engine::ScreenOrientation::Portrait);
    ASSERT_TRUE(TakeScreenshot(*h));
    float w = static_cast<float>(screen.Width()), hgt = static_cast<float>(screen.Height());
    // At 420 dpi one dp is 2.625 pixels, so 48 dp is 126 pixels and a button passes from 125.5.
    float dp = c.dpi / 160.0f;
    std::string layout = c.landscape ? "ScreenshotLandscape" : "ScreenshotPortrait";
    // A missing object fails the test here but gives an empty rectangle, so the remaining checks
    // still run and report.
    auto rect = [&](const std::string& name) {
        auto* r = h->FindComponent<engine::RectTransform>(name);
        EXPECT_NE(r, nullptr) << name;
        return r ? r->ScreenRect() : engine::Rect{};
    };
    engine::Rect image = rect(layout + "Image");
    EXPECT_TRUE(Inside(image, w, hgt));
    EXPECT_NEAR(image.width / image.height, w / hgt, 0.01f);
    EXPECT_GT(image.width * image.height, 0.35f * w * hgt) << "the photo is the main thing";

    std::vector<engine::Rect> buttons;
    for (const char* which : {"CloseButton", "SaveButton", "ShareButton"}) {
        engine::Rect b = rect(layout + which);
        EXPECT_TRUE(Inside(b, w, hgt)) << which;
        EXPECT_GE(b.height, 48.0f * dp - 0.5f) << which;
        EXPECT_GE(b.width, 48.0f * dp - 0.5f) << which;
        EXPECT_FALSE(Overlap(b, image)) << which;
        // Each button meets those before it, so the three buttons give each possible pair once.
        for (const engine::Rect& other : buttons) {
            EXPECT_FALSE(Overlap(b, other)) << which;
        }
        buttons.push_back(b);
        // A button in the right place could still be covered; the hit test at its centre shows
        // that it gets the tap itself.
        EXPECT_EQ(h->ObjectAt(b.Center()), h->Find(layout + which)) << which << " takes its taps";
    }
    EXPECT_TRUE(Inside(rect("ScreenshotSavedNotification"), w, hgt));
    EXPECT_TRUE(Inside(rect("ScreenshotWatermark"), w, hgt));
}

INSTANTIATE_TEST_SUITE_P(Phones, PreviewLayoutOnPhones, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
