// The splash and the menu show the app's own dinosaurs, drawn into pictures by the asset tools:
// inside each picture's rectangle the screen has the animal's colours in full (not a flat tint or
// a missing image): the Tyrannosaurus orange, the Spinosaurus green with its orange sail.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/RectTransform.h"
#include "gles/GlTestContext.h"
#include "main/harness/HeadlessHarness.h"

namespace {

struct ArtCase {
    const char* name;
    const char* scene;   // loaded by name; "" = the splash of the first frames
    const char* object;  // the picture
    bool orangeAnimal;   // the Tyrannosaurus; else the Spinosaurus
};

const ArtCase ART_CASES[] = {
    {"SplashTRex", "", "SplashTRex", true},
    {"SplashSpinosaurus", "", "SplashSpinosaurus", false},
    {"MenuTRex", "Menu", "MenuTRexButtonPortrait", true},
    {"MenuSpinosaurus", "Menu", "MenuSpinosaurusButtonPortrait", false},
};

void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.name;
}

class DinosaurArt : public testing::TestWithParam<ArtCase> {};

TEST_P(DinosaurArt, ThePictureShowsTheAnimalInItsColours) {
    REQUIRE_GL_CONTEXT();
    const ArtCase& c = GetParam();
    HeadlessHarness h(GlTestContext::DrawingHarness());
    h.Step();
    if (*c.scene != '\0') {
        h.GetEngine().GetScenes().Load(c.scene);
    }
    h.StepSeconds(1.0);
    auto* rect = h.FindComponent<engine::RectTransform>(c.object);
    ASSERT_NE(rect, nullptr) << c.object;
    const engine::Rect r = rect->ScreenRect();
    ASSERT_GT(r.width, 40.0f);
    auto screen = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(screen);
    int orange = 0, green = 0, samples = 0;
    for (float fy = 0.05f; fy < 1.0f; fy += 0.05f) {
        for (float fx = 0.05f; fx < 1.0f; fx += 0.05f) {
            Rgba p = PixelAt(*screen, static_cast<int>(r.x + fx * r.width),
                             static_cast<int>(r.y + fy * r.height));
            ++samples;
            orange += (p.r > 170 && p.g > 70 && p.g < 170 && p.b < 90) ? 1 : 0;
            green += (p.g > p.r + 30 && p.g > p.b + 20 && p.g > 90) ? 1 : 0;
        }
    }
    if (c.orangeAnimal) {
        EXPECT_GT(orange, samples / 10) << "orange in " << samples << " samples";
        EXPECT_LT(green, samples / 20);
    } else {
        EXPECT_GT(green, samples / 12) << "green in " << samples << " samples";
        EXPECT_GT(orange, 0) << "the sail";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DinosaurArt, testing::ValuesIn(ART_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
