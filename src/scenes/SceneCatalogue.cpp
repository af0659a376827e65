#include "scenes/SceneCatalogue.h"

#include "engine/Engine.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/UiInputSystem.h"
#include "tracking/ScriptedTracking.h"
#include "tracking/scene/TrackingService.h"

void SetUpApp(engine::Engine& engine) {
    engine::SceneManager& scenes = engine.GetScenes();
    scenes.Register("Splash", BuildSplashScene);
    scenes.Register("Menu", BuildMenuScene);
    scenes.Register("Mode3D", BuildMode3DScene);
    scenes.Register("ModeAR", BuildModeARScene);
    scenes.Register("Tutorial", BuildTutorialScene);
    scenes.Register("FamiliesPrivacyPolicy", BuildFamiliesPrivacyPolicyScene);

    // The tracking system until the runner puts the one of its camera in place: a scripted one
    // that sees no card.
    engine.AddSystem(std::make_unique<tracking::TrackingService>(
        engine, std::make_unique<tracking::ScriptedTracking>()));
    engine.AddSystem(std::make_unique<engine::AnimationSystem>());
    engine.AddSystem(std::make_unique<engine::AudioMixer>());
    engine.AddSystem(std::make_unique<engine::UiInputSystem>());
}
