#include "app/BackKeyHandler.h"
#include "app/MainMenuSceneController.h"
#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"

void BuildMenuScene(engine::Scene& scene) {
    scene.CreateObject("MainMenuSceneController").AddComponent<MainMenuSceneController>();
    scene.CreateObject("BackKeyHandler").AddComponent<BackKeyHandler>();
}
