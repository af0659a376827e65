/*
 * Drives touch input through a scene with two tracked cards and checks what arrives at the
 * transforms and at the scripted camera. The Gesture tests inject touches, step the rig, and
 * compare the turn and size on each target's SavedRotate object with those on its Model object.
 * The ScaleStep table calls the size step directly as a static function, with no scene. The Zoom
 * table adds a PinchZoom to the rig and reads back the list of values the camera was sent.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ar/ArTestKit.h"
#include "ar/PinchZoom.h"

namespace {

using artest::CardAt;
using artest::TrackerRig;
using engine::Vector2;
using engine::Vector3;

// Both cards in view; touches are injected between frames of 0.02 s.
class Gesture : public testing::Test {
protected:
    // The step after the two Show calls makes both targets shown before a test injects its first
    // touch; a target out of view would not respond to it.
    Gesture() {
        rig.Tracking().Show("trex", CardAt(-0.06f, 0.0f, -0.3f));
        rig.Tracking().Show("spinosaurus", CardAt(0.06f, 0.0f, -0.3f));
        rig.Step();
    }
    engine::Input& In() { return rig.GetEngine().GetInput(); }
    engine::Transform& Saved(const std::string& t) {
        return rig.Object(t + "SavedRotate").GetTransform();
    }
    engine::Transform& Model(const std::string& t) {
        return rig.Object(t + "Model").GetTransform();
    }
    // Two fingers down on a horizontal line `distance` apart, then finger 1 moved by `change`.
    void Pinch(float distance, float change) {
        // The fingers land in a frame of their own, so the move is measured from a known distance:
        // Pinch(100, 100) starts at x = 100 and 200 and ends at 100 and 300.
        In().InjectTouchDown(0, {100.0f, 500.0f});
        In().InjectTouchDown(1, {100.0f + distance, 500.0f});
        rig.Step();
        In().InjectTouchMove(1, {100.0f + distance + change, 500.0f});
        rig.Step();
        // Both fingers lift where they last were, so the lift itself changes no distance, and the
        // frames after it keep this pinch apart from the next one.
        In().InjectTouchUp(0, {100.0f, 500.0f});
        In().InjectTouchUp(1, {100.0f + distance + change, 500.0f});
        rig.Step(2);
    }

    TrackerRig rig;
};

TEST_F(Gesture, TenPixelsRightInAFrameOfTwentyMillisecondsTurnsBothByMinusZeroPointFour) {
    In().InjectTouchDown(0, {300.0f, 300.0f});
    rig.Step();
    In().InjectTouchMove(0, {310.0f, 300.0f});
    rig.Step();
    for (const char* t : {"trex", "spinosaurus"}) {
        engine::Quaternion expected = engine::AngleAxis(-0.4f, {0, 1, 0});
        EXPECT_LT(engine::AngleBetween(Saved(t).LocalRotation(), expected), 1e-3f) << t;
        // World rotations are compared, so the check does not depend on what the two objects are
        // parented to.
        EXPECT_LT(engine::AngleBetween(Model(t).Rotation(), Saved(t).Rotation()), 1e-3f) << t;
    }
}

TEST_F(Gesture, AFingerHeldStillOrThreeFingersDoNothing) {
    In().InjectTouchDown(0, {300.0f, 300.0f});
    rig.Step(3);  // began, then stationary
    // Finger 0 is still down, so these make three. The moves below shift finger 0 and widen its
    // distance to finger 1 from 100 to 130, so a turn or a pinch would leave a trace.
    In().InjectTouchDown(1, {400.0f, 300.0f});
    In().InjectTouchDown(2, {500.0f, 300.0f});
    rig.Step();
    In().InjectTouchMove(0, {350.0f, 300.0f});
    In().InjectTouchMove(1, {480.0f, 300.0f});
    rig.Step();
    EXPECT_EQ(Saved("trex").LocalRotation(), engine::IDENTITY_ROTATION);
    EXPECT_EQ(Saved("trex").LocalScale(), Vector3(1.0f));
    EXPECT_EQ(Model("trex").LocalScale(), Vector3(1.0f));
}

TEST_F(Gesture, OneSpreadScalesBothAndOnlyTheSecondFingersMoveCounts) {
    Pinch(100.0f, 100.0f);  // distance 100 → 200: delta = 0.02 × 100 × 0.05 = 0.1
    for (const char* t : {"trex", "spinosaurus"}) {
        EXPECT_NEAR(Saved(t).LocalScale().x, 1.1f, 1e-5f) << t;
        EXPECT_EQ(Model(t).LocalScale(), Saved(t).LocalScale()) << t;
    }
    // The first finger moving while the second stays still scales nothing.
    In().InjectTouchDown(0, {100.0f, 500.0f});
    In().InjectTouchDown(1, {300.0f, 500.0f});
    rig.Step(2);
    In().InjectTouchMove(0, {0.0f, 500.0f});
    rig.Step();
    // The distance grew from 200 to 300, so a step taken from distance alone would have added
    // another 0.1 and given 1.2.
    EXPECT_NEAR(Saved("trex").LocalScale().x, 1.1f, 1e-5f);
}

TEST_F(Gesture, ACardOutOfViewIgnoresTouchesAndKeepsItsTurnAndSizeForItsReturn) {
    Pinch(100.0f, 100.0f);
    rig.Tracking().Hide("spinosaurus");
    rig.Step();
    EXPECT_FALSE(rig.TargetOf("spinosaurus").IsShown());
    Pinch(100.0f, 100.0f);
    // The second pinch adds 0.1 to the shown card only: trex goes from 1.1 to 1.2 while
    // spinosaurus stays at 1.1.
    EXPECT_NEAR(Saved("trex").LocalScale().x, 1.2f, 1e-5f);
    EXPECT_NEAR(Saved("spinosaurus").LocalScale().x, 1.1f, 1e-5f);
    rig.Tracking().Show("spinosaurus", CardAt(0.06f, 0.0f, -0.3f));
    rig.Step();
    EXPECT_TRUE(rig.TargetOf("spinosaurus").IsShown());
    EXPECT_NEAR(Model("spinosaurus").LocalScale().x, 1.1f, 1e-5f);
}

// [SECTION] the size step

struct ScaleCase {
    const char* name;
    Vector3 scale;
    float delta;
    Vector3 expected;
};

// The sum of x and delta decides for all axes: within 0.25 to 2.75 each axis gets the delta,
// outside it the expected values are the bound itself. In OnlyXDecidesTheClamp x becomes 1.1,
// which is inside, so y may reach 2.8.
const ScaleCase kScaleCases[] = {
    {"InsideEveryAxisGetsTheDelta", {1.0f, 2.0f, 1.0f}, 0.1f, {1.1f, 2.1f, 1.1f}},
    {"AboveTheMaximumSnapsEven", {2.7f, 2.7f, 2.7f}, 0.1f, {2.75f, 2.75f, 2.75f}},
    {"BelowTheMinimumSnapsEven", {0.3f, 0.3f, 0.3f}, -0.1f, {0.25f, 0.25f, 0.25f}},
    {"ExactlyTheMaximumIsInside", {2.65f, 1.0f, 1.0f}, 0.1f, {2.75f, 1.1f, 1.1f}},
    {"ExactlyTheMinimumIsInside", {0.35f, 2.0f, 3.0f}, -0.1f, {0.25f, 1.9f, 2.9f}},
    {"OnlyXDecidesTheClamp", {1.0f, 2.7f, 0.2f}, 0.1f, {1.1f, 2.8f, 0.3f}},
};

// GoogleTest finds this overload through the parameter's namespace; without it a failing case
// would be printed as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaleStep : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleStep, FollowsTheXAxis) {
    const ScaleCase& c = GetParam();
    Vector3 s = RotateWithOneFinger::ScaledBy(c.scale, c.delta);
    EXPECT_NEAR(s.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(s.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(s.z, c.expected.z, 1e-6f);
}

TEST(ScaleStepBound, TwoPointSixFivePlusATenthIsExactlyTheMaximum) {
    // Exact equality catches a sum one rounding step short of the bound, which the table's
    // tolerance of 1e-6 would let through.
    EXPECT_EQ(RotateWithOneFinger::ScaledBy({2.65f, 1.0f, 1.0f}, 0.1f).x, 2.75f);
}

INSTANTIATE_TEST_SUITE_P(Table, ScaleStep, testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] camera zoom

struct ZoomCase {
    const char* name;
    float maxZoom;
    std::vector<float> changes;  // finger distance changes, one frame each
    float zoom;                  // CurrentCameraZoom after them
    float sent;                  // the last value the camera received
};

// In these rows a pixel is worth 0.05: 30 pixels give 1.5, sent as 1. Four spreads of 10 give 2.0,
// which would stay 0 if each 0.5 were cut before adding. In PinchBackFromTheMaximum 5.0 is held at
// 4.0, so 20 pixels back give 3.0.
const ZoomCase kZoomCases[] = {
    {"ThirtyPixelsFromZeroSendsOne", 30.0f, {30.0f}, 1.5f, 1.0f},
    {"SmallSpreadsAddUp", 30.0f, {10.0f, 10.0f, 10.0f, 10.0f}, 2.0f, 2.0f},
    {"HeldStillSendsTheSameValueAgain", 30.0f, {30.0f, 0.0f}, 1.5f, 1.0f},
    {"PinchingBelowZeroClampsAtZero", 30.0f, {10.0f, -20.0f}, 0.0f, 0.0f},
    {"SpreadingBeyondTheMaximumStopsThere", 4.0f, {100.0f}, 4.0f, 4.0f},
    {"AFractionalMaximumIsSentCut", 2.5f, {100.0f}, 2.5f, 2.0f},
    {"PinchBackFromTheMaximum", 4.0f, {100.0f, -20.0f}, 3.0f, 3.0f},
};

void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << c.name;
}

class Zoom : public testing::TestWithParam<ZoomCase> {};

TEST_P(Zoom, KeepsTheFractionAndSendsTheWholePart) {
    const ZoomCase& c = GetParam();
    TrackerRig rig;
    rig.Tracking().ScriptCamera().SetMaxZoom(c.maxZoom);
    auto& zoom = rig.Object("ImageTrackerController").AddComponent<PinchZoom>();
    engine::Input& in = rig.GetEngine().GetInput();
    float x = 200.0f;
    in.InjectTouchDown(0, {100.0f, 400.0f});
    in.InjectTouchDown(1, {x, 400.0f});
    rig.Step();  // both began, distance unchanged
    // Two fingers cause a request in each frame, even when their distance has not changed.
    EXPECT_EQ(rig.Tracking().ScriptCamera().ZoomRequests(), std::vector<float>{0.0f});
    for (float change : c.changes) {
        // Touch positions are absolute while the table holds changes, so x carries the finger's
        // running position.
        x += change;
        in.InjectTouchMove(1, {x, 400.0f});
        rig.Step();
    }
    EXPECT_NEAR(zoom.Zoom(), c.zoom, 1e-5f);
    const auto& sent = rig.Tracking().ScriptCamera().ZoomRequests();
    // The extra entry is the request from the touch-down frame. The assertion is fatal because
    // back() needs a list that is not empty.
    ASSERT_EQ(sent.size(), c.changes.size() + 1);
    EXPECT_EQ(sent.back(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Table, Zoom, testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomTouches, OneOrThreeFingersSendNothing) {
    TrackerRig rig;
    rig.Object("ImageTrackerController").AddComponent<PinchZoom>();
    engine::Input& in = rig.GetEngine().GetInput();
    in.InjectTouchDown(0, {100.0f, 400.0f});
    rig.Step();
    // The count goes from one finger to three within one frame, because a frame with exactly two
    // would send a value.
    in.InjectTouchMove(0, {200.0f, 400.0f});
    in.InjectTouchDown(1, {300.0f, 400.0f});
    in.InjectTouchDown(2, {400.0f, 400.0f});
    rig.Step(2);
    EXPECT_TRUE(rig.Tracking().ScriptCamera().ZoomRequests().empty());
}

}  // namespace
