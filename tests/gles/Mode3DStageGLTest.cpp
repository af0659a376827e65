// The 3D scene's stage as drawn: a sky from blue at the top to a warm haze low down, and a round
// patch of grass under the dinosaur (not flat blue behind a model floating over nothing).

#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "gles/GlTestContext.h"
#include "main/harness/HeadlessHarness.h"

namespace {

TEST(Mode3DStage, SkyGradientAboveAndAPatchOfGrassUnderTheDinosaur) {
    REQUIRE_GL_CONTEXT();
    HeadlessHarness h(GlTestContext::DrawingHarness());
    h.Step();
    h.GetEngine().GetScenes().Load("Menu");
    h.StepSeconds(0.5);
    ASSERT_TRUE(h.TapObject("MenuTRexButton"));
    h.StepSeconds(1.0);
    GlesRenderer& renderer = GlTestContext::Get().Renderer();
    const DrawList& list = renderer.LastDrawList();
    ASSERT_TRUE(list.sky.present);
    ASSERT_EQ(list.grounds.size(), 1u);
    auto screen = renderer.ReadScreen();
    ASSERT_TRUE(screen);
    const int w = screen->Width(), ht = screen->Height();
    ASSERT_GT(w, ht);
    // Beside the top row, the sky is blue; at the bottom edge, under the carousel's corners, the
    // warm haze (the grass has faded out there).
    Rgba top = PixelAt(*screen, w / 2, 4);
    EXPECT_GT(top.b, top.r + 40) << "blue sky at the top";
    Rgba low = PixelAt(*screen, 4, ht - 4);
    EXPECT_GT(low.r, top.r + 40) << "a warmer, lighter haze low down";
    // Under the dinosaur, between its shadow and the carousel: grass.
    auto* facts = h.FindComponent<engine::RectTransform>("Mode3DFacts");
    ASSERT_NE(facts, nullptr);
    const engine::Rect f = facts->ScreenRect();
    Rgba ground = PixelAt(*screen, w / 2 + w / 8, static_cast<int>(f.y) - 12);
    EXPECT_GT(ground.g, ground.r) << "green ground";
    EXPECT_GT(ground.g, ground.b);
}

}  // namespace
