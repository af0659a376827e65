/*
 * Builds an engine whose data and preferences live in a temporary folder of its own, steps it on
 * request and removes the folder afterwards.
 */
#include "support/TestEngine.h"

#include <cstdlib>

TestEngine::TestEngine() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morvanta-test-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    engine::EngineConfig config;
    config.app.version = "1.2.3";
    config.app.persistentDataPath = folder / "data";
    config.preferencesFile = folder / "config" / "preferences.json";
    config.echoLog = false;
    engine = std::make_unique<engine::Engine>(config);
}

TestEngine::~TestEngine() {
    // The engine goes first, while its folder still exists.
    engine.reset();
    std::error_code ec;
    // With the error code, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(folder, ec);
}

void TestEngine::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        engine->Step(dt);
    }
}
