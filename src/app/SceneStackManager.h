#pragma once

#include <memory>
#include <stack>
#include <string>

namespace engine {
class Engine;
}

// A stack of scene names to go back to. Made when first used; one per run.
class SceneStackManager {
public:
    static SceneStackManager& Instance();
    static void ResetInstance();

    // Pushes `previousName`, then loads the scene named `nextName` (a plain load by name).
    void LoadScene(engine::Engine& engine, const std::string& previousName,
                   const std::string& nextName);
    // Loads the scene on top of the stack, or logs "Last scene" when there is none.
    void LoadPrevious(engine::Engine& engine);

    size_t Depth() const { return sceneStack.size(); }

private:
    std::stack<std::string> sceneStack;
    static inline std::unique_ptr<SceneStackManager> instance;
};
