#include "scenes/SceneAssets.h"

#include "engine/BuildInfo.h"

std::filesystem::path SceneAsset(const std::string& relative) {
    return std::filesystem::path(engine::build::SOURCE_ASSETS_DIR) / relative;
}
