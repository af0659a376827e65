/*
 * Checks which device turns the orientation watcher reports and which one it has recorded at the
 * end. A table case sets the starting orientation, lets the first poll record it, then plays a
 * list of orientations with game time between them and compares the raised events in order. The
 * change event is static and shared by the tests in the process, so they clear it before
 * subscribing and again before their local event lists go away. A separate test covers a watcher
 * without subscribers and one that has been destroyed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "ar/DeviceOrientationManager.h"
#include "engine/SceneObject.h"
#include "support/TestEngine.h"

namespace {

using O = engine::DeviceOrientation;

// The watcher polls at start and then every 0.5 s of game time. A step is a device orientation
// set before stepping `seconds` (frames of 0.05 s).
struct Step {
    O device;
    double seconds;
};

// The events must match completely and in order, so an empty list asserts that nothing was raised.
struct WatchCase {
    const char* name;
    friend void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }
    O atStart;
    std::vector<Step> steps;
    std::vector<O> events;
    O recorded;  // _orientation at the end
};

// Steps of 0.6 s outlast the polling period, so a poll falls within them. In the last case the
// first poll comes at about 0.05 s, landscape lasts from 0.15 to 0.35 s, and the next poll at
// about 0.55 s finds portrait again.
const WatchCase kCases[] = {
    {"UprightAtStartRaisesNothing", O::Portrait, {{O::Portrait, 2.0}}, {}, O::Portrait},
    {"FaceUpAtStartIsRecordedThenPortraitRaised",
     O::FaceUp,
     {{O::FaceUp, 1.0}, {O::Portrait, 0.6}},
     {O::Portrait},
     O::Portrait},
    {"FaceUpAndFaceDownAreNeverStoredOrReported",
     O::Portrait,
     {{O::FaceUp, 0.6}, {O::FaceDown, 0.6}, {O::Portrait, 0.6}},
     {},
     O::Portrait},
    {"UndeterminedIsIgnored",
     O::Portrait,
     {{O::Unknown, 0.6}, {O::Portrait, 0.6}},
     {},
     O::Portrait},
    {"LandscapeLeftThenRight",
     O::Portrait,
     {{O::LandscapeLeft, 0.6}, {O::LandscapeRight, 0.6}},
     {O::LandscapeLeft, O::LandscapeRight},
     O::LandscapeRight},
    {"PortraitUpsideDown",
     O::Portrait,
     {{O::PortraitUpsideDown, 0.6}},
     {O::PortraitUpsideDown},
     O::PortraitUpsideDown},
    {"ATurnAndBackBetweenTwoPollsRaisesNothing",
     O::Portrait,
     {{O::Portrait, 0.1}, {O::LandscapeLeft, 0.2}, {O::Portrait, 1.0}},
     {},
     O::Portrait},
};

class OrientationWatch : public testing::TestWithParam<WatchCase> {};

TEST_P(OrientationWatch, RaisesOnlyRealTurns) {
    const WatchCase& c = GetParam();
    DeviceOrientationManager::OnOrientationChange.Clear();
    TestEngine e;
    // Set before the first step, because the first poll records what it finds without raising an
    // event.
    e->GetScreen().SetDeviceOrientation(c.atStart);
    auto& watcher =
        e->CreateObject("DeviceOrientationManager").AddComponent<DeviceOrientationManager>();
    std::vector<O> events;
    // Its address identifies the subscriber; the value is unused.
    int owner = 0;
    DeviceOrientationManager::OnOrientationChange.Subscribe(
        &owner, [&events](O o) { events.push_back(o); });
    e.Step(1, 0.05);  // started: the first poll records the orientation at start
    for (const Step& s : c.steps) {
        e->GetScreen().SetDeviceOrientation(s.device);
        // Adding 0.5 rounds to the nearest frame. 0.6 / 0.05 can come out just under 12, and plain
        // truncation would then step 11 frames.
        e.Step(static_cast<int>(s.seconds / 0.05 + 0.5), 0.05);
    }
    EXPECT_EQ(events, c.events);
    nlohmann::json p;
    watcher.Inspect(p);
    EXPECT_EQ(p["orientation"], engine::DeviceOrientationName(c.recorded));
    DeviceOrientationManager::OnOrientationChange.Clear();
}

INSTANTIATE_TEST_SUITE_P(Table, OrientationWatch, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrientationWatchLife, WithoutSubscribersRecordsAndAfterDestructionStopsPolling) {
    DeviceOrientationManager::OnOrientationChange.Clear();
    TestEngine e;
    auto& watcher =
        e->CreateObject("DeviceOrientationManager").AddComponent<DeviceOrientationManager>();
    e.Step(2, 0.05);
    e->GetScreen().SetDeviceOrientation(O::LandscapeLeft);
    // Twelve frames are 0.6 s, enough for a poll. The turn has to be recorded even though nobody
    // is subscribed.
    e.Step(12, 0.05);
    nlohmann::json p;
    watcher.Inspect(p);
    EXPECT_EQ(p["orientation"], "landscape-left");

    std::vector<O> events;
    int owner = 0;
    DeviceOrientationManager::OnOrientationChange.Subscribe(&owner,
                                                            [&](O o) { events.push_back(o); });
    e->Destroy(watcher.Object());
    // Gives the destruction a frame to take effect before the device turns.
    e.Step();
    e->GetScreen().SetDeviceOrientation(O::Portrait);
    // Twenty frames are 1 s, two polling periods. Portrait differs from the recorded landscape, so
    // a poll that was still running would have raised an event.
    e.Step(20, 0.05);
    EXPECT_TRUE(events.empty());
    DeviceOrientationManager::OnOrientationChange.Clear();
}

}  // namespace
