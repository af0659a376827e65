#include "app/FamiliesPPSceneController.h"

#include "app/PlayerPrefsController.h"
#include "engine/Engine.h"

void FamiliesPPSceneController::LoadNextScene() {
    PlayerPrefsController* prefs = PlayerPrefsController::instance.Get();
    if (!prefs) {
        // The scene must carry a PlayerPrefsController; without one, treat the flag as absent.
        GetEngine().GetLog().Error(
            "FamiliesPPSceneController: no PlayerPrefsController in the scene; showing the "
            "tutorial");
    }
    LoadNextSceneAsync(prefs && prefs->WasTutorialActivated() ? Scene::ModeAR : Scene::Tutorial);
}
