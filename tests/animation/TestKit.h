#pragma once

// Small helpers for engine-level tests of animation, audio and the model components: a fresh
// engine with the animation and audio systems, and a temporary folder for fixture files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/UniqueFolder.h"
#include "scenes/SceneCatalogue.h"

namespace testkit {

// A fresh, empty folder, removed with its contents when the object goes.
class TempDir {
public:
    TempDir()
        : _path(
              engine::MakeUniqueFolder(std::filesystem::temp_directory_path(), "morvanta-test-")) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    // Writes a text file below the folder (creating sub-folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, std::string_view text) const {
        std::filesystem::path file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << text;
        return file;
    }

private:
    std::filesystem::path _path;
};

inline std::unique_ptr<engine::Engine> MakeEngine() {
    engine::EngineConfig config;
    config.echoLog = false;
    return std::make_unique<engine::Engine>(config);
}

// An engine set up as the app sets it up (scene catalogue and frame systems), not yet booted:
// objects created on it live in the persistent scene and are created at once.
inline std::unique_ptr<engine::Engine> MakeAppEngine() {
    auto engine = MakeEngine();
    SetUpApp(*engine);
    return engine;
}

}  // namespace testkit
