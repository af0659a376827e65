#include "scenes/SceneCatalogue.h"

#include "engine/Engine.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/UiInputSystem.h"

void SetUpApp(engine::Engine& engine) {
    engine::SceneManager& scenes = engine.GetScenes();
    scenes.Register("Splash", BuildSplashScene);
    scenes.Register("Menu", BuildMenuScene);
    scenes.Register("Mode3D", BuildMode3DScene);
    scenes.Register("ModeAR", BuildModeARScene);
    scenes.Register("Tutorial", BuildTutorialScene);
    scenes.Register("FamiliesPrivacyPolicy", BuildFamiliesPrivacyPolicyScene);

    engine.AddSystem(std::make_unique<engine::AnimationSystem>());
    engine.AddSystem(std::make_unique<engine::AudioMixer>());
    engine.AddSystem(std::make_unique<engine::UiInputSystem>());
}
