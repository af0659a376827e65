/*
 * Stores the choice before requesting the load, so the next scene can read it. Both model buttons
 * open Mode3D and differ only in that value; Init() clears the previous choice.
 */
#include "app/MainMenuSceneController.h"

#include "app/MenuData.h"
#include "engine/Engine.h"

void MainMenuSceneController::Init() {
    GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::Portrait);
    MenuData::currentItem = Menu::Default;
}

void MainMenuSceneController::ButtonARHandler() {
    MenuData::currentItem = Menu::AR;
    LoadNextSceneAsync(Scene::ModeAR);
}

void MainMenuSceneController::ButtonModelOneHandler() {
    MenuData::currentItem = Menu::ModelOne;
    LoadNextSceneAsync(Scene::Mode3D);
}

void MainMenuSceneController::ButtonModelTwoHandler() {
    MenuData::currentItem = Menu::ModelTwo;
    LoadNextSceneAsync(Scene::Mode3D);
}
