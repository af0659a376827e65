/*
 * Checks how the screen's orientation is settled from two inputs, the requested orientation and
 * the device's. A fixed request decides alone, while auto rotation follows the device. Width and
 * height come from the natural size, swapped for landscape.
 */
#include <gtest/gtest.h>

#include "engine/Screen.h"

namespace {

using engine::DeviceOrientation;
using engine::ScreenOrientation;

TEST(Screen, FixedRequestsApplyAtOnceAndSwapTheSize) {
    engine::Screen s;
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
    // Set before auto rotation is requested, so the request has to pick up a device orientation
    // that is already known.
    s.SetDeviceOrientation(DeviceOrientation::LandscapeRight);
    s.RequestOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(s.RequestedOrientation(), ScreenOrientation::AutoRotation);
    // Lying flat gives no direction to turn to, so only the reported device orientation changes.
    s.SetDeviceOrientation(DeviceOrientation::FaceUp);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(s.Device(), DeviceOrientation::FaceUp);
    unsigned before = s.Revision();
    s.SetDeviceOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::Portrait);
    EXPECT_GT(s.Revision(), before);
}

}  // namespace
