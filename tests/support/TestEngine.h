#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

// A bare engine for engine-level tests: preferences in a fresh temporary folder, quiet log.
struct TestEngine {
    std::filesystem::path folder;
    std::unique_ptr<engine::Engine> engine;

    TestEngine();
    ~TestEngine();
    engine::Engine* operator->() { return engine.get(); }
    engine::Engine& operator*() { return *engine; }
    // Registers a scene and, if it is the first, boots it and steps once so it is live.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
};
