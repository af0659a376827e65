#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/TextLabel.h"
#include "tracking/ScriptedTracking.h"

namespace {

// The UI scenes and the AR scene on the smallest, a middle and the largest phone, in both
// orientations: every control that takes taps lies wholly on the screen, is at least 48 dp each
// way and overlaps no other; no text is smaller than 16 dp; every object has its own name (the
// parts of a 3D model are named within their model, whose clips address them by path). The AR
// scene is looked at with a card in view, the device held the way of the layout, the help
// overlay closed.
struct Phone {
    const char* name;
    int width, height;
    float dpi;
};

const Phone kPhones[] = {
    {"Small720x1280", 720, 1280, 320.0f},
    {"Medium1080x1920", 1080, 1920, 420.0f},
    {"Large1440x3040", 1440, 3040, 560.0f},
};

struct LayoutCase {
    Scene scene;
    Phone phone;
    engine::ScreenOrientation orientation;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) {
        *os << SceneName(c.scene) << " on " << c.phone.name << " "
            << engine::ScreenOrientationName(c.orientation);
    }
};

std::vector<LayoutCase> AllCases() {
    std::vector<LayoutCase> cases;
    for (Scene scene :
         {Scene::FamiliesPrivacyPolicy, Scene::Tutorial, Scene::Menu, Scene::ModeAR}) {
        for (const Phone& phone : kPhones) {
            for (auto o :
                 {engine::ScreenOrientation::Portrait, engine::ScreenOrientation::LandscapeLeft}) {
                cases.push_back({scene, phone, o});
            }
        }
    }
    // The 3D scene turns the screen to landscape whatever it was.
    for (const Phone& phone : kPhones) {
        cases.push_back({Scene::Mode3D, phone, engine::ScreenOrientation::LandscapeLeft});
    }
    return cases;
}

// A part of a 3D model: below the object that carries the model's animation controller, and no
// UI element.
bool InsideModel(const engine::SceneObject& o) {
    if (o.GetComponent<engine::RectTransform>() != nullptr) {
        return false;
    }
    for (const engine::SceneObject* p = o.Parent(); p != nullptr; p = p->Parent()) {
        if (p->GetComponent<engine::AnimationController>() != nullptr) {
            return true;
        }
    }
    return false;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

class SceneLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(SceneLayout, HoldsOnEveryPhone) {
    const LayoutCase& c = GetParam();
    HeadlessHarness::Options options;
    options.screenWidth = c.phone.width;
    options.screenHeight = c.phone.height;
    options.screenDpi = c.phone.dpi;
    HeadlessHarness h(options);
    h.Step();
    const bool landscape = c.orientation != engine::ScreenOrientation::Portrait;
    if (c.scene == Scene::ModeAR) {
        h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
        dynamic_cast<tracking::ScriptedTracking&>(h.Tracking())
            .Show("trex", tracking::ScriptedTracking::FacingCamera({0.0f, 0.0f, -0.3f}));
    }
    apptest::Open(h, c.scene);
    engine::Screen& screen = h.GetEngine().GetScreen();
    screen.RequestOrientation(c.orientation);
    if (c.scene == Scene::ModeAR) {
        h.TurnDevice(landscape ? engine::DeviceOrientation::LandscapeLeft
                               : engine::DeviceOrientation::Portrait);
        h.StepSeconds(0.6);
    }
    const float dp = c.phone.dpi / 160.0f;
    const engine::Rect all{0, 0, static_cast<float>(screen.Width()),
                           static_cast<float>(screen.Height())};
    const float tolerance = 0.01f;

    engine::Scene* scene = h.GetEngine().GetScenes().ActiveScene();
    ASSERT_NE(scene, nullptr);
    std::set<std::string> names;
    std::vector<std::pair<std::string, engine::Rect>> controls;
    for (engine::SceneObject* o : scene->AllObjects()) {
        if (!InsideModel(*o)) {
            EXPECT_TRUE(names.insert(o->Name()).second) << "two objects named " << o->Name();
        }
        if (auto* label = o->GetComponent<engine::TextLabel>()) {
            EXPECT_GE(label->FontSize(), 16.0f) << o->Name();
        }
        auto* button = o->GetComponent<engine::Button>();
        auto* rect = o->GetComponent<engine::RectTransform>();
        if (!button || !rect || !button->AcceptsTaps()) {
            continue;
        }
        // Wholly on the screen, with no exception for controls parked off it: a control that
        // takes taps where no finger reaches it is a fault (pages not shown take no taps).
        engine::Rect r = rect->ScreenRect();
        EXPECT_GE(r.x, -tolerance) << o->Name();
        EXPECT_GE(r.y, -tolerance) << o->Name();
        EXPECT_LE(r.x + r.width, all.width + tolerance) << o->Name();
        EXPECT_LE(r.y + r.height, all.height + tolerance) << o->Name();
        EXPECT_GE(r.width, 48.0f * dp - tolerance) << o->Name();
        EXPECT_GE(r.height, 48.0f * dp - tolerance) << o->Name();
        for (const auto& [otherName, other] : controls) {
            EXPECT_FALSE(Overlap(r, other)) << o->Name() << " overlaps " << otherName;
        }
        controls.emplace_back(o->Name(), r);
    }
    EXPECT_FALSE(controls.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SceneLayout, testing::ValuesIn(AllCases()), [](const auto& info) {
    const LayoutCase& c = info.param;
    return std::string(SceneName(c.scene)) + c.phone.name +
           (c.orientation == engine::ScreenOrientation::Portrait ? "Portrait" : "Landscape");
});

}  // namespace
