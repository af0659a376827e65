#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "app/Menu.h"
#include "app/MenuData.h"
#include "engine/animation/AnimationController.h"
#include "engine/render/Camera.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"
#include "viewer3d/FactsViewController.h"
#include "viewer3d/Mode3DSceneController.h"
#include "viewer3d/Page3dViewController.h"

// Shared steps of the 3D scene's tests: the whole app on the headless harness, a landscape
// 1920 × 1080 phone unless a test asks for another.
namespace viewer3dtest {

inline constexpr engine::Vector3 UP{0.0f, 1.0f, 0.0f};

// The menu's button for each dinosaur.
inline const char* MenuButtonFor(Menu choice) {
    return choice == Menu::ModelOne ? "MenuTRexButton" : "MenuSpinosaurusButton";
}

// Steps until no scene load is pending, then once more for the start calls.
inline void Settle(HeadlessHarness& h) {
    for (int i = 0; i < 1000 && h.GetEngine().GetScenes().Pending(); ++i) {
        h.Step();
    }
    h.Step();
}

// The app launched and its splash built, ready for a scene to be opened.
inline std::unique_ptr<HeadlessHarness> Launched(HeadlessHarness::Options options = {}) {
    auto h = std::make_unique<HeadlessHarness>(options);
    h->Step();
    return h;
}

// Opens the 3D scene the way a user does: the menu, then the dinosaur's button.
inline void OpenThroughMenu(HeadlessHarness& h, Menu choice) {
    apptest::Open(h, Scene::Menu);
    if (!h.TapObject(MenuButtonFor(choice))) {
        throw std::runtime_error("the menu has no button for the dinosaur");
    }
    Settle(h);
}

// Opens the 3D scene directly, with whatever choice the menu left (or `choice`).
inline void OpenDirectly(HeadlessHarness& h, Menu choice) {
    MenuData::currentItem = choice;
    apptest::Open(h, Scene::Mode3D);
}

inline Mode3DSceneController& Controller(HeadlessHarness& h) {
    auto* c = h.FindComponent<Mode3DSceneController>("Mode3DSceneController");
    if (!c) {
        throw std::runtime_error("no Mode3DSceneController in the active scene");
    }
    return *c;
}

inline engine::Camera& MainCamera(HeadlessHarness& h) {
    auto* c = h.FindComponent<engine::Camera>("Mode3DCamera");
    if (!c) {
        throw std::runtime_error("no Mode3DCamera in the active scene");
    }
    return *c;
}

inline engine::SceneObject& Object(HeadlessHarness& h, const std::string& name) {
    engine::SceneObject* o = h.Find(name);
    if (!o) {
        throw std::runtime_error("no object " + name);
    }
    return *o;
}

inline engine::AnimationController& Animator(HeadlessHarness& h, const std::string& model) {
    auto* a = Object(h, model).GetComponent<engine::AnimationController>();
    if (!a) {
        throw std::runtime_error("no animation controller on " + model);
    }
    return *a;
}

// The signed turn about the up axis from `before` to `after`, in degrees, in the object's own
// frame; `tilt` gets how far the turn leans off that axis (0 for a pure turn about it).
inline float TurnAboutUp(engine::Quaternion before, engine::Quaternion after,
                         float* tilt = nullptr) {
    engine::Quaternion q = glm::inverse(before) * after;
    if (q.w < 0.0f) {
        q = -q;
    }
    if (tilt) {
        *tilt = std::hypot(q.x, q.z);
    }
    return glm::degrees(2.0f * std::atan2(q.y, q.w));
}

// The screen's centre, where no control of the page lies.
inline engine::Vector2 ScreenCenter(HeadlessHarness& h) {
    engine::Screen& s = h.GetEngine().GetScreen();
    return {s.Width() * 0.5f, s.Height() * 0.5f};
}

}  // namespace viewer3dtest
