#pragma once

#include <filesystem>
#include <string>

// Where the scene builders find the assets they reference (animation controllers, ...): a path
// relative to the app's assets folder, e.g. "animations/ui/instructions_panel.controller.json".
std::filesystem::path SceneAsset(const std::string& relative);
