#pragma once

#include <cstdint>

// The scenes of the app; each value is also the scene's build index.
enum class Scene : int32_t {
    Splash = 0,
    Menu = 1,
    Mode3D = 2,
    ModeAR = 3,
    Tutorial = 4,
    FamiliesPrivacyPolicy = 5,
    Default = 6,  // a scene outside this catalogue
};

const char* SceneName(Scene scene);
