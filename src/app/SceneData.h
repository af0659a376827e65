#pragma once

#include "app/Scene.h"

// Which scene is showing: the scene whose controller was created last.
struct SceneData {
    static inline Scene currentScene = Scene::Default;
};
