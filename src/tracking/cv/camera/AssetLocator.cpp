/*
 * Builds an ordered list of folders and returns the first one under which a given relative path
 * exists, asking the file system afresh on each call.
 */
#include "tracking/cv/camera/AssetLocator.h"

#include <cstdlib>
#include <filesystem>

#include "engine/ShippedFiles.h"

namespace tracking::cv {

namespace fs = std::filesystem;

std::vector<std::string> AssetLocator::CandidateFolders() {
    std::vector<std::string> out;
    if (const char* env = std::getenv("MORVANTA_ASSETS_DIR"); env != nullptr && *env != '\0') {
        out.emplace_back(env);
    }
    for (const fs::path& share : engine::ShippedFiles::ShareCandidates()) {
        out.push_back((share / "assets").string());
    }
    return out;
}

std::string AssetLocator::Find(const std::string& relative) {
    for (const std::string& folder : CandidateFolders()) {
        // With an error_code, exists() answers false on a failed lookup instead of throwing, so
        // the search goes on to the next folder.
        std::error_code ec;
        if (fs::exists(fs::path(folder) / relative, ec)) {
            return folder;
        }
    }
    return {};
}

}  // namespace tracking::cv
