#pragma once

#include "app/BaseSceneController.h"

// The main menu: records the user's choice, then opens the AR or the 3D scene.
class MainMenuSceneController : public BaseSceneController {
public:
    // Wired in the scene to the three buttons.
    void ButtonARHandler();
    void ButtonModelOneHandler();
    void ButtonModelTwoHandler();

protected:
    void Init() override;
};
