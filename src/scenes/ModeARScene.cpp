#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"

void BuildModeARScene(engine::Scene& scene) {
    scene.CreateObject("ModeARRoot");
}
