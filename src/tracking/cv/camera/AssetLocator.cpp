#include "tracking/cv/camera/AssetLocator.h"

#include <cstdlib>
#include <filesystem>

namespace tracking::cv {

namespace fs = std::filesystem;

std::vector<std::string> AssetLocator::CandidateFolders() {
    std::vector<std::string> out;
    if (const char* env = std::getenv("MORVANTA_ASSETS_DIR"); env != nullptr && *env != '\0') {
        out.emplace_back(env);
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    auto walkUp = [&](fs::path dir, bool withShare) {
        for (int depth = 0; depth < 8 && !dir.empty(); ++depth) {
            out.push_back((dir / "assets").string());
            if (withShare) {
                out.push_back((dir / "share" / "morvanta" / "assets").string());
            }
            const fs::path parent = dir.parent_path();
            if (parent == dir) {
                break;
            }
            dir = parent;
        }
    };
    if (!ec) {
        walkUp(exe.parent_path(), true);
    }
    const fs::path cwd = fs::current_path(ec);
    if (!ec) {
        walkUp(cwd, false);
    }
    return out;
}

std::string AssetLocator::Find(const std::string& relative) {
    for (const std::string& folder : CandidateFolders()) {
        std::error_code ec;
        if (fs::exists(fs::path(folder) / relative, ec)) {
            return folder;
        }
    }
    return {};
}

}  // namespace tracking::cv
