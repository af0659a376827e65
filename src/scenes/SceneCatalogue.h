#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

// The scene builders, one per scene, in build-index order: they play the editor's part (create the
// objects, set the values stored with the scene, wire the editor listeners).
void BuildSplashScene(engine::Scene& scene);
void BuildMenuScene(engine::Scene& scene);
void BuildMode3DScene(engine::Scene& scene);
void BuildModeARScene(engine::Scene& scene);
void BuildTutorialScene(engine::Scene& scene);
void BuildFamiliesPrivacyPolicyScene(engine::Scene& scene);

// Registers the six scenes in build order and adds the engine systems the app needs. Every runner
// (window, headless, scenario, tests) sets the app up through this one call.
void SetUpApp(engine::Engine& engine);
