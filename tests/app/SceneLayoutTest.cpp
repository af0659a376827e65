#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace {

// The three UI scenes on the smallest, a middle and the largest phone, in both orientations:
// every control that takes taps lies wholly on the screen, is at least 48 dp each way and
// overlaps no other; no text is smaller than 16 dp; every object has its own name.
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
    for (Scene scene : {Scene::FamiliesPrivacyPolicy, Scene::Tutorial, Scene::Menu}) {
        for (const Phone& phone : kPhones) {
            for (auto o :
                 {engine::ScreenOrientation::Portrait, engine::ScreenOrientation::LandscapeLeft}) {
                cases.push_back({scene, phone, o});
            }
        }
    }
    return cases;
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
    apptest::Open(h, c.scene);
    engine::Screen& screen = h.GetEngine().GetScreen();
    screen.RequestOrientation(c.orientation);
    const float dp = c.phone.dpi / 160.0f;
    const engine::Rect all{0, 0, static_cast<float>(screen.Width()),
                           static_cast<float>(screen.Height())};
    const float tolerance = 0.01f;

    engine::Scene* scene = h.GetEngine().GetScenes().ActiveScene();
    ASSERT_NE(scene, nullptr);
    std::set<std::string> names;
    std::vector<std::pair<std::string, engine::Rect>> controls;
    for (engine::SceneObject* o : scene->AllObjects()) {
        EXPECT_TRUE(names.insert(o->Name()).second) << "two objects named " << o->Name();
        if (auto* label = o->GetComponent<engine::TextLabel>()) {
            EXPECT_GE(label->FontSize(), 16.0f) << o->Name();
        }
        auto* button = o->GetComponent<engine::Button>();
        auto* rect = o->GetComponent<engine::RectTransform>();
        if (!button || !rect || !button->AcceptsTaps()) {
            continue;
        }
        engine::Rect r = rect->ScreenRect();
        if (!Overlap(r, all)) {
            continue;  // parked off the screen (a page not shown, a panel put away)
        }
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
