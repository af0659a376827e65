/*
 * Checks for a back-key release each frame and picks the action from SceneData::currentScene, so
 * it needs no reference to the scene's own objects.
 */
#include "app/NavigationHandler.h"

#include "app/SceneData.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

void NavigationHandler::OnCreate() {
    Object().MarkSurviveLoads();
}

void NavigationHandler::OnFrame() {
    engine::Engine& engine = GetEngine();
    if (!engine.GetInput().BackKeyUp()) {
        return;
    }
    switch (SceneData::currentScene) {
        case Scene::Default:
            break;
        case Scene::Menu:
        case Scene::Splash:
        case Scene::Tutorial:
            engine.GetApplication().Quit();
            break;
        case Scene::Mode3D:
        case Scene::ModeAR:
            // The enum value doubles as the build index, so Menu loads index 1.
            engine.GetScenes().LoadAsync(static_cast<int>(Scene::Menu));
            break;
        case Scene::FamiliesPrivacyPolicy:
            break;
    }
}
