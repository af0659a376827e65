/*
 * Covers how a screen settles its size and orientation from three inputs: the orientation
 * requested, the way the device is held, and a viewport reported from outside. Without a viewport,
 * a fixed request wins over the device and an automatic one follows it. Once a viewport is set it
 * decides, and the other two are only remembered. The tests compare a revision number before and
 * after a step to see whether the result changed.
 */
#include <gtest/gtest.h>

#include "engine/Screen.h"

namespace {

using engine::DeviceOrientation;
using engine::ScreenOrientation;

TEST(Screen, FixedRequestsApplyAtOnceAndSwapTheSize) {
    engine::Screen s;
    // The natural size is the upright one: landscape swaps it to 1920 by 1080, and upside-down
    // portrait puts the width back to 1080.
    s.SetNaturalSize(1080, 1920);
    s.RequestOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(s.Width(), 1920);
    EXPECT_EQ(s.Height(), 1080);
    s.SetDeviceOrientation(DeviceOrientation::Portrait);  // fixed: the device does not matter
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeLeft);
    s.RequestOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(s.Width(), 1080);
}

TEST(Screen, AutoRotationFollowsTheDeviceAndKeepsTheLastTurnWhenFlat) {
    engine::Screen s;
    // Set before the automatic request, so the request has to use the stored device orientation
    // instead of waiting for the next turn.
    s.SetDeviceOrientation(DeviceOrientation::LandscapeRight);
    s.RequestOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(s.RequestedOrientation(), ScreenOrientation::AutoRotation);
    s.SetDeviceOrientation(DeviceOrientation::FaceUp);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(s.Device(), DeviceOrientation::FaceUp);
    unsigned before = s.Revision();
    s.SetDeviceOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::Portrait);
    EXPECT_GT(s.Revision(), before);
}

TEST(Screen, AViewportDecidesSizeAndOrientationAndRequestsAreOnlyRecorded) {
    engine::Screen s;
    s.SetViewport(1170, 2532, ScreenOrientation::Portrait);
    EXPECT_TRUE(s.FollowsViewport());
    EXPECT_EQ(s.Width(), 1170);
    EXPECT_EQ(s.Height(), 2532);
    s.RequestOrientation(ScreenOrientation::LandscapeLeft);  // a browser may refuse to turn
    EXPECT_EQ(s.RequestedOrientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(s.Width(), 1170);
    s.RequestOrientation(ScreenOrientation::AutoRotation);
    s.SetDeviceOrientation(DeviceOrientation::LandscapeRight);  // the viewport turns, not this
    EXPECT_EQ(s.Orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(s.Device(), DeviceOrientation::LandscapeRight);

    unsigned before = s.Revision();
    s.SetViewport(2532, 1170, ScreenOrientation::LandscapeRight);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(s.Width(), 2532);
    EXPECT_EQ(s.Height(), 1170);
    EXPECT_GT(s.Revision(), before);
    // An orientation that contradicts the viewport's shape gives way to the shape.
    s.SetViewport(800, 1200, ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(s.Width(), 800);
    before = s.Revision();
    // The contradictory call above had already settled on Portrait, so size and orientation both
    // match and the revision stays.
    s.SetViewport(800, 1200, ScreenOrientation::Portrait);  // unchanged: no new layout
    EXPECT_EQ(s.Revision(), before);
}

}  // namespace
