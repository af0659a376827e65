#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace engine {

// Where the app's shipped, read-only files are: the assets folder (models, clips, sounds, card
// images), the raw files folder (files read as they are, such as tracker data) and the modules
// loaded only when a feature asks for them (the video-file and webcam capture).
//
// Both live in a "share" folder laid out the same way wherever the app runs from:
//   installed:   PREFIX/bin/morvanta          PREFIX/share/morvanta/{assets,raw}
//   build tree:  BUILD/src/main/morvanta      BUILD/share/morvanta/{assets,raw}  (made by CMake)
// The share folder is the first "share/morvanta" holding "assets" in the running program's folder
// or a folder above it, so a build can be moved or installed: no path is built into the program.
// $MORVANTA_ASSETS_DIR, when set, names the assets folder instead (the raw folder is then still
// looked for beside the program). $MORVANTA_SHARE_DIR, when set, names the share folder itself:
// a program with no file of its own to start from (WebAssembly in a browser or under node) is
// told where its files are. Modules are found the same way in a "lib/morvanta" folder:
//   installed:   PREFIX/lib/morvanta/NAME     build tree:  BUILD/lib/morvanta/NAME
//
// Header-only, so that every library of the engine layer (the tracking backends too) finds the
// files the same way without linking the engine.
class ShippedFiles {
public:
    // [SECTION] the folders
    // The assets folder, or an empty path when none is found.
    static std::filesystem::path AssetsFolder() {
        if (const char* env = std::getenv("MORVANTA_ASSETS_DIR"); env != nullptr && *env != '\0') {
            return env;
        }
        const std::filesystem::path share = ShareFolder();
        return share.empty() ? share : share / "assets";
    }
    // The raw files folder, or an empty path when no share folder is found.
    static std::filesystem::path RawFolder() {
        const std::filesystem::path share = ShareFolder();
        return share.empty() ? share : share / "raw";
    }

    // The module file `name` (e.g. "morvanta-capture.so") in the first "lib/morvanta" folder
    // that holds it, from the running program's folder upwards; an empty path when none does.
    static std::filesystem::path ModuleFile(const std::string& name) {
        for (const std::filesystem::path& folder :
             Candidates(RunningProgram(), "lib", "morvanta")) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(folder / name, ec)) {
                return folder / name;
            }
        }
        return {};
    }

    // [SECTION] the search
    // The share folder found from the running program, or an empty path.
    static std::filesystem::path ShareFolder() {
        if (const char* env = std::getenv("MORVANTA_SHARE_DIR"); env != nullptr && *env != '\0') {
            return env;
        }
        for (const std::filesystem::path& candidate : ShareCandidates()) {
            std::error_code ec;
            if (std::filesystem::is_directory(candidate / "assets", ec)) {
                return candidate;
            }
        }
        return {};
    }
    // The share folders tried for the running program: $MORVANTA_SHARE_DIR alone when set, else
    // those of ShareCandidates(RunningProgram()).
    static std::vector<std::filesystem::path> ShareCandidates() {
        if (const char* env = std::getenv("MORVANTA_SHARE_DIR"); env != nullptr && *env != '\0') {
            return {env};
        }
        return ShareCandidates(RunningProgram());
    }
    // The share folders tried for `program`, nearest first: "share/morvanta" in its folder and in
    // each folder above (at most eight levels up).
    static std::vector<std::filesystem::path> ShareCandidates(
        const std::filesystem::path& program) {
        return Candidates(program, "share", "morvanta");
    }
    // "TOP/NAME" in the folder of `program` and in each folder above (at most eight levels up),
    // nearest first.
    static std::vector<std::filesystem::path> Candidates(const std::filesystem::path& program,
                                                         const char* top, const char* name) {
        std::vector<std::filesystem::path> out;
        std::filesystem::path dir = program.parent_path();
        for (int depth = 0; depth < 8 && !dir.empty(); ++depth) {
            out.push_back(dir / top / name);
            const std::filesystem::path parent = dir.parent_path();
            if (parent == dir) {
                break;
            }
            dir = parent;
        }
        return out;
    }
    // The running program's file (from /proc/self/exe), or an empty path.
    static std::filesystem::path RunningProgram() {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : exe;
    }
};

}  // namespace engine
