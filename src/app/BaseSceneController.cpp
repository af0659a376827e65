/*
 * Turns the active scene's name into a Scene value and stores it before Init() runs, so
 * controllers can rely on it there.
 */
#include "app/BaseSceneController.h"

#include "app/SceneData.h"
#include "engine/Engine.h"

void BaseSceneController::OnCreate() {
    std::string name = GetEngine().GetScenes().ActiveSceneName();
    SceneData::currentScene = GetSceneItemBy(name);
    Init();
}

void BaseSceneController::LoadNextSceneAsync(Scene index) {
    // The enumerator values must equal the build indices.
    GetEngine().GetScenes().LoadAsync(static_cast<int>(index));
}

Scene BaseSceneController::GetSceneItemBy(const std::string& sceneName) {
    if (sceneName == "Splash") {
        return Scene::Splash;
    }
    if (sceneName == "Menu") {
        return Scene::Menu;
    }
    if (sceneName == "Mode3D") {
        return Scene::Mode3D;
    }
    if (sceneName == "ModeAR") {
        return Scene::ModeAR;
    }
    // Any other name, including different capitalization, gives Default.
    return Scene::Default;
}
