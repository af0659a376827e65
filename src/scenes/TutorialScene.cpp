#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"

void BuildTutorialScene(engine::Scene& scene) {
    scene.CreateObject("TutorialRoot");
}
