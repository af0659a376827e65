#include "app/FamiliesPPSceneController.h"
#include "app/PlayerPrefsController.h"
#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"

void BuildFamiliesPrivacyPolicyScene(engine::Scene& scene) {
    scene.CreateObject("PlayerPrefsController").AddComponent<PlayerPrefsController>();
    scene.CreateObject("FamiliesPPSceneController").AddComponent<FamiliesPPSceneController>();
}
