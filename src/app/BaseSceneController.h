#pragma once

#include <string>

#include "app/Scene.h"
#include "engine/Component.h"

// Base of every scene's controller. Its creation step records the active scene in
// SceneData::currentScene and then runs the controller's own set-up, Init(); controllers have no
// creation step of their own.
class BaseSceneController : public engine::Component {
public:
    void OnCreate() final;

protected:
    virtual void Init() {}
    // Starts an asynchronous load of the scene with this build index; returns at once.
    void LoadNextSceneAsync(Scene index);

private:
    Scene GetSceneItemBy(const std::string& sceneName);
};
