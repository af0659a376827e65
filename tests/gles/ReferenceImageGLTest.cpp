// The app's screens drawn offscreen at the phone's size, compared with reference pictures.
//
// References are the screens at 1080 × 1920, reduced 4× (box filter) to 270 × 480 and stored in
// tests/data/reference. Set MORVANTA_UPDATE_REFERENCES=1 to write them again after a deliberate
// change of look, then look at them before committing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "backend/image/PngFile.h"
#include "engine/Preferences.h"
#include "gles/GlTestContext.h"
#include "main/harness/HeadlessHarness.h"
#include "main/runner/ScriptedCards.h"

namespace {

namespace fs = std::filesystem;

constexpr int REDUCTION = 4;

pngfile::Image Reduce(const engine::ImageTexture& image) {
    pngfile::Image out;
    out.width = image.Width() / REDUCTION;
    out.height = image.Height() / REDUCTION;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < REDUCTION; ++dy) {
                    for (int dx = 0; dx < REDUCTION; ++dx) {
                        size_t i = (static_cast<size_t>(y * REDUCTION + dy) * image.Width() +
                                    static_cast<size_t>(x * REDUCTION + dx)) *
                                       4 +
                                   c;
                        sum += image.Pixels()[i];
                    }
                }
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] = static_cast<uint8_t>(
                    (sum + REDUCTION * REDUCTION / 2) / (REDUCTION * REDUCTION));
            }
        }
    }
    return out;
}

struct Difference {
    double mean = 0;          // per channel, 0..255
    double outlierShare = 0;  // pixels with any channel off by more than OUTLIER
    int max = 0;
};
constexpr int OUTLIER = 32;

Difference Compare(const pngfile::Image& a, const pngfile::Image& b) {
    Difference d;
    size_t pixels = static_cast<size_t>(a.width) * a.height;
    size_t outliers = 0;
    double total = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(a.rgba[p * 4 + c]) - int(b.rgba[p * 4 + c]));
            total += diff;
            worst = std::max(worst, diff);
        }
        d.max = std::max(d.max, worst);
        outliers += worst > OUTLIER ? 1 : 0;
    }
    d.mean = total / (pixels * 3.0);
    d.outlierShare = static_cast<double>(outliers) / static_cast<double>(pixels);
    return d;
}

struct ScreenCase {
    const char* name;
    std::function<void(HeadlessHarness&)> reach;  // from the first frame to the screen shown
    // Thresholds: the mean difference allows for rasterisers that place edges and glyphs a
    // fraction of a pixel apart (a whole wrong widget or colour moves it by several units); the
    // outlier share allows for glyph hinting differences on text edges, well below what a moved
    // or missing button (about 2% of the screen) gives.
    double maxMean;
    double maxOutlierShare;
};

// The AR scene on a later visit (no help overlay) with both cards in view.
void ShowBothCards(HeadlessHarness& h, bool landscape) {
    h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
    h.GetEngine().GetScenes().Load("ModeAR");
    h.StepSeconds(0.2);
    if (landscape) {
        h.TurnDevice(engine::DeviceOrientation::LandscapeLeft);
    }
    std::string error;
    CardPose left, right;
    left.x = -0.06f;
    left.z = -0.3f;
    right.x = 0.06f;
    right.z = -0.3f;
    scriptedcards::Show(h, "trex", left, error);
    scriptedcards::Show(h, "spinosaurus", right, error);
    h.StepSeconds(0.7);
}

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

const ScreenCase SCREEN_CASES[] = {
    {"splash", [](HeadlessHarness& h) { h.StepSeconds(1.0); }, 1.5, 0.005},
    {"menu",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("Menu");
         h.StepSeconds(1.0);
     },
     1.5, 0.005},
    {"mode3d_trex",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("Menu");
         h.StepSeconds(0.5);
         h.TapObject("MenuTRexButton");
         h.StepSeconds(1.0);
     },
     1.5, 0.005},
    // The first visit: the help overlay over the scene.
    {"ar_how_to_play",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("ModeAR");
         h.StepSeconds(0.7);
     },
     1.5, 0.005},
    // Both cards placed by the scripted tracker (no camera picture): the two dinosaurs on them
    // and the controls round them, held upright and turned to landscape.
    {"ar_both_cards", [](HeadlessHarness& h) { ShowBothCards(h, false); }, 1.5, 0.005},
    {"ar_both_cards_landscape", [](HeadlessHarness& h) { ShowBothCards(h, true); }, 1.5, 0.005},
};

class ReferenceImage : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ReferenceImage, ScreenMatchesReference) {
    REQUIRE_GL_CONTEXT();
    const ScreenCase& c = GetParam();
    HeadlessHarness::Options options = GlTestContext::DrawingHarness();
    HeadlessHarness harness(options);
    harness.Step();
    c.reach(harness);
    auto image = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(image);
    // The phone's screen, upright or turned (the 3D scene shows in landscape).
    ASSERT_EQ(std::min(image->Width(), image->Height()), 1080);
    ASSERT_EQ(std::max(image->Width(), image->Height()), 1920);
    pngfile::Image reduced = Reduce(*image);

    fs::path reference =
        fs::path(MORVANTA_TEST_DATA_DIR) / "reference" / (std::string(c.name) + ".png");
    std::string error;
    const char* update = std::getenv("MORVANTA_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(
            pngfile::Write(reference, reduced.width, reduced.height, reduced.rgba.data(), error))
            << error;
        GTEST_SKIP() << "wrote " << reference;
    }
    pngfile::Image expected;
    ASSERT_TRUE(pngfile::Read(reference, expected, error)) << error;
    ASSERT_EQ(expected.width, reduced.width);
    ASSERT_EQ(expected.height, reduced.height);
    Difference d = Compare(reduced, expected);
    if (d.mean > c.maxMean || d.outlierShare > c.maxOutlierShare) {
        fs::path actual =
            fs::temp_directory_path() / ("morvanta-" + std::string(c.name) + "-actual.png");
        pngfile::Write(actual, reduced.width, reduced.height, reduced.rgba.data(), error);
        ADD_FAILURE() << c.name << " differs from " << reference << ": mean " << d.mean
                      << ", outliers " << d.outlierShare * 100 << "%, max " << d.max
                      << "; the drawn screen is at " << actual;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ReferenceImage, ::testing::ValuesIn(SCREEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
