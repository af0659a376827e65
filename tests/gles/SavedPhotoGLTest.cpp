// A photo taken in a viewing scene and saved to the gallery, drawn offscreen: the JPEG in the
// album shows the watermark and none of the scene's controls, read from its pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/jpeg/JpegImage.h"
#include "engine/Files.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "gles/GlTestContext.h"
#include "main/harness/HeadlessHarness.h"
#include "main/runner/ScriptedCards.h"
#include "scenes/Theme.h"
#include "screenshot/CaptureScreenshotController.h"

namespace {

namespace fs = std::filesystem;

struct Pixels {
    int width = 0;
    int height = 0;
    const uint8_t* rgba = nullptr;
};

// The part of `rect` (screen pixels, top-left origin) inside the picture, shrunk by `inset` on
// every side so that anti-aliased edges and rounded corners stay out of the sample.
template <class F>
void ForEachPixel(const Pixels& image, engine::Rect rect, int inset, F&& f) {
    int x0 = std::max(0, static_cast<int>(std::ceil(rect.x)) + inset);
    int y0 = std::max(0, static_cast<int>(std::ceil(rect.y)) + inset);
    int x1 = std::min(image.width, static_cast<int>(rect.x + rect.width) - inset);
    int y1 = std::min(image.height, static_cast<int>(rect.y + rect.height) - inset);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            f(image.rgba + (static_cast<size_t>(y) * image.width + x) * 4);
        }
    }
}

// The share of the rectangle's pixels for which `match` holds.
double Share(const Pixels& image, engine::Rect rect, int inset,
             const std::function<bool(const uint8_t*)>& match) {
    size_t all = 0, hits = 0;
    ForEachPixel(image, rect, inset, [&](const uint8_t* p) {
        ++all;
        hits += match(p) ? 1 : 0;
    });
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

// Mean absolute difference per channel between two pictures of the same size over a rectangle.
double MeanDifference(const Pixels& a, const Pixels& b, engine::Rect rect, int inset) {
    double total = 0;
    size_t all = 0;
    ForEachPixel(a, rect, inset, [&](const uint8_t* p) {
        const uint8_t* q = b.rgba + (p - a.rgba);
        for (int c = 0; c < 3; ++c) {
            total += std::abs(int(p[c]) - int(q[c]));
        }
        ++all;
    });
    return all ? total / (all * 3.0) : 0.0;
}

// A pixel of the primary buttons' orange fill. 40 per channel covers JPEG's colour error
// (a few units at the gallery's quality, more at edges) and the button's press tint, while the
// 3D scene's sky, ground and dinosaurs and the AR scene's picture lie further away.
bool IsButtonOrange(const uint8_t* p) {
    const engine::Color& o = theme::WARM_ORANGE;
    return std::abs(p[0] - o.r * 255) <= 40 && std::abs(p[1] - o.g * 255) <= 40 &&
           std::abs(p[2] - o.b * 255) <= 40;
}

// A pixel of the watermark's pill: its dark green fill is 72% opaque, so whatever lies behind
// adds at most 28% of full white to 72% of the fill (0.08, 0.24, 0.16). 12 units of slack for
// JPEG. The name and the mark on the pill are light, so they do not count.
bool IsWatermarkFill(const uint8_t* p) {
    const float fill[3] = {0.08f, 0.24f, 0.16f};
    for (int c = 0; c < 3; ++c) {
        if (p[c] > 0.28f * 255 + 0.72f * fill[c] * 255 + 12) {
            return false;
        }
    }
    return true;
}

struct PhotoCase {
    const char* name;
    std::function<void(HeadlessHarness&)> reach;  // from the first frame to the scene shown
    const char* screenshotButton;
    // Two primary (orange) controls the capture must hide: the Growl button and the screenshot
    // button itself.
    const char* controls[2];
    const char* saveButton;  // the open preview's save button for the scene's orientation
};

void PrintTo(const PhotoCase& c, std::ostream* os) {
    *os << c.name;
}

const PhotoCase PHOTO_CASES[] = {
    {"mode3d_trex",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("Menu");
         h.StepSeconds(0.5);
         h.TapObject("MenuTRexButton");
         h.StepSeconds(1.0);
     },
     "Mode3DScreenshotButton",
     {"Mode3DGrowlButton", "Mode3DScreenshotButton"},
     "ScreenshotLandscapeSaveButton"},
    // One card placed by the scripted tracker: its dinosaur and its Growl / Run / Walk bar.
    {"ar_trex_card",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("ModeAR");
         h.StepSeconds(0.2);
         ASSERT_TRUE(h.TapObject("ARTutorialStartButton"));  // the first visit's help
         h.StepSeconds(0.5);
         std::string error;
         CardPose pose;
         pose.z = -0.3f;
         ASSERT_TRUE(scriptedcards::Show(h, "trex", pose, error)) << error;
         h.StepSeconds(0.5);
     },
     "ARScreenshotButton",
     {"ARPortraitGrowlButton", "ARScreenshotButton"},
     "ScreenshotPortraitSaveButton"},
};

class SavedPhoto : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(SavedPhoto, ShowsTheWatermarkAndNoControls) {
    REQUIRE_GL_CONTEXT();
    const PhotoCase& c = GetParam();
    HeadlessHarness::Options options = GlTestContext::DrawingHarness();
    HeadlessHarness harness(options);
    harness.Step();
    c.reach(harness);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    std::vector<engine::Rect> controlRects;
    for (const char* name : c.controls) {
        auto* control = harness.FindComponent<engine::RectTransform>(name);
        ASSERT_TRUE(control) << name;
        controlRects.push_back(control->ScreenRect());
    }
    auto* watermark = harness.FindComponent<engine::RectTransform>("ScreenshotWatermark");
    ASSERT_TRUE(watermark);
    const engine::Rect watermarkRect = watermark->ScreenRect();

    // The plain screen: controls shown, no watermark.
    auto plainImage = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(plainImage);
    const Pixels plain{plainImage->Width(), plainImage->Height(), plainImage->Pixels().data()};
    // The rectangles are where the test thinks: each button is drawn there in orange (at least
    // half of it, the rest being its label and icon), and the corner is not already dark green.
    for (size_t i = 0; i < controlRects.size(); ++i) {
        ASSERT_GT(Share(plain, controlRects[i], 4, IsButtonOrange), 0.5) << c.controls[i];
    }

    // The same screen with the scene's controls hidden by hand and no watermark: what the
    // watermark's corner shows without it.
    auto* capture =
        harness.FindComponent<CaptureScreenshotController>("ScreenshotCaptureController");
    ASSERT_TRUE(capture);
    capture->_displayCanvasGroup->SetOpacity(0.0f);
    harness.Step();
    auto bareImage = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(bareImage);
    const Pixels bare{bareImage->Width(), bareImage->Height(), bareImage->Pixels().data()};
    capture->_displayCanvasGroup->SetOpacity(1.0f);
    harness.Step();
    ASSERT_LT(Share(bare, watermarkRect, 4, IsWatermarkFill), 0.2);

    ASSERT_TRUE(harness.TapObject(c.screenshotButton));
    harness.StepSeconds(CaptureScreenshotController::CAPTURE_DELAY + 0.3);
    ASSERT_TRUE(harness.TapObject(c.saveButton));
    harness.StepSeconds(0.3);

    fs::path album =
        harness.GetOptions().paths.picturesDir / CaptureScreenshotController::GALLERY_ALBUM;
    std::vector<fs::path> photos;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(album, ec)) {
        photos.push_back(entry.path());
    }
    ASSERT_EQ(photos.size(), 1u) << "in " << album;
    std::string error;
    std::optional<std::string> bytes = engine::ReadFile(photos[0], error);
    ASSERT_TRUE(bytes) << error;
    auto photo = backend::JpegImage::Decode(*bytes, error);
    ASSERT_TRUE(photo) << photos[0] << ": " << error;
    ASSERT_EQ(photo->width, plain.width);
    ASSERT_EQ(photo->height, plain.height);
    const Pixels saved{photo->width, photo->height, photo->rgba.data()};

    // The watermark: most of its pill is the dark fill (the name and the mark take the rest),
    // and the corner differs from the bare screen by far more than JPEG's error of a few units
    // (the corner shows the scene's still background there, so only the watermark changes it).
    double fill = Share(saved, watermarkRect, 6, IsWatermarkFill);
    double cornerChange = MeanDifference(saved, bare, watermarkRect, 6);
    EXPECT_GT(fill, 0.5) << "watermark fill share";
    EXPECT_GT(cornerChange, 30.0) << "mean change of the watermark's corner";

    // No controls: each button's rectangle shows the scene behind it, not the button. A hidden
    // button leaves no orange there (the few percent allowed are the scene's own warm pixels,
    // such as a dinosaur's flank), where a shown one fills more than half of it.
    for (size_t i = 0; i < controlRects.size(); ++i) {
        EXPECT_LT(Share(saved, controlRects[i], 4, IsButtonOrange), 0.05)
            << "orange share of " << c.controls[i] << "'s rectangle in the photo";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SavedPhoto, ::testing::ValuesIn(PHOTO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
