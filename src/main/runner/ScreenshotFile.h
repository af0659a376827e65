#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Engine;
}

// Writes what the engine's renderer drew last as a PNG file (its folder is made if missing): the
// scenario runner's `screenshot`, whichever renderer draws (offscreen, or a browser's canvas).
// False with `error` when nothing draws the engine or no frame was drawn yet.
bool WriteScreenshotFile(engine::Engine& engine, const std::filesystem::path& file,
                         std::string& error);
