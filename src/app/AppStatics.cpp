/*
 * Resets the statics named here directly, then runs the registered callbacks in the order they
 * were added.
 */
#include "app/AppStatics.h"

#include <vector>

#include "app/MenuData.h"
#include "app/PlayerPrefsController.h"
#include "app/SceneData.h"
#include "app/SceneStackManager.h"
#include "ar/DeviceOrientationManager.h"

namespace {
std::vector<std::function<void()>>& Resets() {
    // Being local, the list is built on first use, so static initializers in other source files
    // can already register.
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void RegisterStaticsReset(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void ResetAppStatics() {
    SceneData::currentScene = Scene::Default;
    MenuData::currentItem = Menu::Default;
    PlayerPrefsController::instance.Reset();
    SceneStackManager::ResetInstance();
    DeviceOrientationManager::OnOrientationChange.Clear();
    for (auto& reset : Resets()) {
        reset();
    }
}
