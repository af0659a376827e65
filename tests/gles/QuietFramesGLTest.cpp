// A screen where nothing changes is not drawn again: the renderer finds that the frame's draw list
// draws the picture the framebuffer already holds, draws nothing, and tells the engine, whose
// runners then need not show the frame. Anything that changes the picture (a touch that presses a
// button, a turn of the phone, a scene's animation, a camera picture) is drawn as before.

#include <gtest/gtest.h>

#include <string>

#include "engine/Preferences.h"
#include "gles/GlTestContext.h"
#include "main/harness/HeadlessHarness.h"

namespace {

// How many of the next `frames` frames drew nothing new.
int QuietFrames(HeadlessHarness& h, int frames) {
    int quiet = 0;
    for (int i = 0; i < frames; ++i) {
        h.Step();
        quiet += h.GetEngine().FrameChangedNothingDrawn() ? 1 : 0;
    }
    return quiet;
}

TEST(QuietFrames, TheMenuAtRestIsNotDrawnAgainUntilSomethingChanges) {
    REQUIRE_GL_CONTEXT();
    HeadlessHarness h(GlTestContext::DrawingHarness());
    h.Step();
    GlesRenderer& renderer = GlTestContext::Get().Renderer();
    h.GetEngine().GetScenes().Load("Menu");
    h.StepSeconds(1.5);  // loaded and settled
    auto before = renderer.ReadScreen();
    EXPECT_EQ(QuietFrames(h, 30), 30) << "the menu at rest draws nothing new";
    EXPECT_TRUE(renderer.LastFrame().unchanged);
    // The framebuffer still holds the menu's picture.
    auto after = renderer.ReadScreen();
    ASSERT_TRUE(before && after);
    for (int y = 100; y < 1900; y += 300) {
        Rgba a = PixelAt(*before, 540, y), b = PixelAt(*after, 540, y);
        EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "at y " << y;
    }

    // A tap on "How to play" slides the instructions down: drawn while they move, then quiet.
    h.TapObject("MenuInstructionsButton");
    EXPECT_LT(QuietFrames(h, 10), 5) << "the sheet slides in";
    h.StepSeconds(2.0);
    EXPECT_EQ(QuietFrames(h, 10), 10) << "the sheet at rest";

    // Loading another scene draws again.
    h.GetEngine().GetScenes().Load("Mode3D");
    h.Step(2);
    EXPECT_FALSE(h.GetEngine().FrameChangedNothingDrawn());
}

// The splash's spinner and the AR scene's camera picture move all the time: every frame is drawn.
TEST(QuietFrames, MovingScreensAreDrawnEveryFrame) {
    REQUIRE_GL_CONTEXT();
    HeadlessHarness h(GlTestContext::DrawingHarness());
    h.Step();
    h.StepSeconds(0.5);
    EXPECT_EQ(QuietFrames(h, 20), 0) << "the splash's spinner turns";
}

// Measuring what quiet frames save needs every frame drawn on demand.
TEST(QuietFrames, RedrawEveryFrameDrawsTheSamePictureAgain) {
    REQUIRE_GL_CONTEXT();
    HeadlessHarness h(GlTestContext::DrawingHarness());
    h.Step();
    GlesRenderer& renderer = GlTestContext::Get().Renderer();
    h.GetEngine().GetScenes().Load("Menu");
    h.StepSeconds(1.5);
    renderer.SetRedrawEveryFrame(true);
    const int quiet = QuietFrames(h, 5);
    renderer.SetRedrawEveryFrame(false);
    EXPECT_EQ(quiet, 0);
    EXPECT_FALSE(renderer.LastFrame().unchanged);
    EXPECT_GT(renderer.LastFrame().drawCalls, 0);
}

}  // namespace
