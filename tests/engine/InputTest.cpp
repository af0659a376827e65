/*
 * Checks how injected touch and back-key events become state that is read frame by frame. Each
 * test injects events, calls BeginFrame once per simulated frame and then reads the phases or key
 * flags of that frame.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"

namespace {

using engine::TouchPhase;

TEST(Input, TouchPhasesDeltasAndAnEndedTouchStillCountsInItsLastFrame) {
    engine::Input in;
    in.InjectTouchDown(0, {100, 200});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, engine::Vector2(0, 0));

    in.InjectTouchMove(0, {110, 190});
    in.InjectTouchMove(0, {130, 180});  // moves within a frame add up
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // Measured from the last frame's position: 130 - 100 = 30 and 180 - 200 = -20.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, engine::Vector2(30, -20));

    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

    in.InjectTouchUp(0, {130, 180});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(Input, APressAndReleaseInOneFrameAreSpreadOverTwo) {
    engine::Input in;
    in.InjectTouchDown(3, {5, 5});
    in.InjectTouchUp(3, {5, 5});
    in.InjectTouchDown(4, {50, 50});
    in.InjectTouchCancel(4);
    // Both touches have two events waiting. This frame takes just the press of each, so a quick
    // tap still shows a Began.
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);
}

TEST(Input, BackKeyDownHeldAndReleasedFrames) {
    engine::Input in;
    in.InjectBackKey(true);
    in.InjectBackKey(false);
    // As with touches, the waiting release is held back one frame, so the press is seen as down
    // and held first.
    in.BeginFrame();
    EXPECT_TRUE(in.BackKeyDown());
    EXPECT_TRUE(in.BackKey());
    EXPECT_FALSE(in.BackKeyUp());
    in.BeginFrame();
    EXPECT_FALSE(in.BackKeyDown());
    EXPECT_FALSE(in.BackKey());
    EXPECT_TRUE(in.BackKeyUp());
    in.BeginFrame();
    EXPECT_FALSE(in.BackKeyUp());
}

}  // namespace
