#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "engine/Preferences.h"
#include "engine/Screen.h"
#include "tracking/ScriptedTracking.h"

// The scenes as the layout checks look at them: the UI scenes and the AR scene on the smallest, a
// middle and the largest phone, in both orientations, and the 3D scene (always landscape) on each.
// The AR scene is looked at with a card in view, the device held the way of the layout, the help
// overlay closed.
namespace scenelayout {

struct Phone {
    const char* name;
    int width, height;
    float dpi;
};

inline const Phone kPhones[] = {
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

inline std::vector<LayoutCase> AllCases() {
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

inline std::string CaseName(const LayoutCase& c) {
    return std::string(SceneName(c.scene)) + c.phone.name +
           (c.orientation == engine::ScreenOrientation::Portrait ? "Portrait" : "Landscape");
}

inline HeadlessHarness::Options PhoneOptions(const Phone& phone) {
    HeadlessHarness::Options options;
    options.screenWidth = phone.width;
    options.screenHeight = phone.height;
    options.screenDpi = phone.dpi;
    return options;
}

// Opens the case's scene in a harness made with PhoneOptions(c.phone) and settles it.
inline void Open(HeadlessHarness& h, const LayoutCase& c) {
    h.Step();
    const bool landscape = c.orientation != engine::ScreenOrientation::Portrait;
    if (c.scene == Scene::ModeAR) {
        h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
        dynamic_cast<tracking::ScriptedTracking&>(h.Tracking())
            .Show("trex", tracking::ScriptedTracking::FacingCamera({0.0f, 0.0f, -0.3f}));
    }
    apptest::Open(h, c.scene);
    h.GetEngine().GetScreen().RequestOrientation(c.orientation);
    if (c.scene == Scene::ModeAR) {
        h.TurnDevice(landscape ? engine::DeviceOrientation::LandscapeLeft
                               : engine::DeviceOrientation::Portrait);
        h.StepSeconds(0.6);
    }
}

}  // namespace scenelayout
