#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"

void BuildMode3DScene(engine::Scene& scene) {
    scene.CreateObject("Mode3DRoot");
}
