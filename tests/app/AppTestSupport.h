#pragma once

#include <string>

#include "app/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "main/harness/HeadlessHarness.h"

// Shared steps of the app-level tests.
namespace apptest {

// Requests a scene by build index and steps until it is the active one.
inline void Open(HeadlessHarness& h, Scene scene) {
    h.GetEngine().GetScenes().LoadAsync(static_cast<int>(scene));
    for (int i = 0; i < 1000 && h.GetEngine().GetScenes().Pending(); ++i) {
        h.Step();
    }
    h.Step();  // start calls
}

// The screen rectangle of a named object's rectangle transform.
inline engine::Rect RectOf(HeadlessHarness& h, const std::string& name) {
    auto* rect = h.FindComponent<engine::RectTransform>(name);
    return rect ? rect->ScreenRect() : engine::Rect{};
}

// Whether the centre of the object's rectangle lies on the screen.
inline bool OnScreen(HeadlessHarness& h, const std::string& name) {
    engine::Rect r = RectOf(h, name);
    engine::Screen& screen = h.GetEngine().GetScreen();
    engine::Rect all{0, 0, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
    return r.width > 0 && r.height > 0 && all.Contains(r.Center());
}

}  // namespace apptest
