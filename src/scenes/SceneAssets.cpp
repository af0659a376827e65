/*
 * Joins relative asset paths onto the shipped assets folder, without checking existence.
 */
#include "scenes/SceneAssets.h"

#include "engine/ShippedFiles.h"

std::filesystem::path SceneAsset(const std::string& relative) {
    return engine::ShippedFiles::AssetsFolder() / relative;
}
