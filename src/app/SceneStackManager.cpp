/*
 * Keeps the way back as a last-in, first-out stack in one lazily made instance: LoadScene pushes,
 * LoadPrevious pops.
 */
#include "app/SceneStackManager.h"

#include "engine/Engine.h"

SceneStackManager& SceneStackManager::Instance() {
    if (!instance) {
        instance = std::make_unique<SceneStackManager>();
    }
    return *instance;
}

// Drops the history too; references from earlier Instance() calls must not be used afterwards.
void SceneStackManager::ResetInstance() {
    instance.reset();
}

void SceneStackManager::LoadScene(engine::Engine& engine, const std::string& previousName,
                                  const std::string& nextName) {
    sceneStack.push(previousName);
    engine.GetScenes().Load(nextName);
}

void SceneStackManager::LoadPrevious(engine::Engine& engine) {
    if (sceneStack.empty()) {
        engine.GetLog().Info("Last scene");
        return;
    }
    // Copied first, because pop() destroys the string that top() refers to.
    std::string name = sceneStack.top();
    sceneStack.pop();
    engine.GetScenes().Load(name);
}
