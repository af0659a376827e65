#pragma once

#include "app/BaseSceneController.h"

// The privacy-policy scene: its move-on button sends a first-time user to the tutorial and
// everybody else straight to the AR scene.
class FamiliesPPSceneController : public BaseSceneController {
public:
    // Wired in the scene to the move-on button.
    void LoadNextScene();
};
