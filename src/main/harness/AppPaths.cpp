/*
 * Works out which folders a run reads and writes, and creates them. The environment gives the
 * desktop locations, with defaults under the home folder; a run that names no folders and has no
 * fallback gets fresh ones inside a single temporary folder. The caller's AppPaths is filled in
 * place, and the returned path tells it whether there is a temporary folder to remove.
 */
#include "main/harness/AppPaths.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "engine/ShippedFiles.h"

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset, and both lead to the system's temporary folder.
fs::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

// Only an absolute value is taken, as the XDG rules require: /srv/data is used as it is, while a
// relative value such as data gives the fallback.
fs::path XdgDir(const char* variable, const fs::path& fallback) {
    const char* value = std::getenv(variable);
    if (value && *value && fs::path(value).is_absolute()) {
        return value;
    }
    return fallback;
}

// XDG_PICTURES_DIR from ~/.config/user-dirs.dirs, else ~/Pictures.
fs::path PicturesDir() {
    fs::path file = XdgDir("XDG_CONFIG_HOME", Home() / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    // Anchored at the start of the line, so an entry commented out with # does not match; the
    // group holds the text between the quotes.
    std::regex entry(R"re(^\s*XDG_PICTURES_DIR\s*=\s*"([^"]*)")re");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) {
            std::string value = m[1];
            if (value.rfind("$HOME", 0) == 0) {
                // "$HOME/Bilder" is cut at 6 to give "Bilder". The slash has to go, since
                // appending the absolute path "/Bilder" would replace the home folder instead of
                // extending it. A plain "$HOME" is cut at 5, its full length, which leaves an
                // empty string.
                return Home() / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
            }
            // A relative value is passed over and the search goes on with the next line.
            if (fs::path(value).is_absolute()) {
                return value;
            }
        }
    }
    return Home() / "Pictures";
}

}  // namespace

AppPaths AppPaths::FromEnvironment() {
    AppPaths paths;
    paths.dataDir = XdgDir("XDG_DATA_HOME", Home() / ".local" / "share") / "morvanta";
    paths.configDir = XdgDir("XDG_CONFIG_HOME", Home() / ".config") / "morvanta";
    paths.picturesDir = PicturesDir();
    paths.rawFilesDir = engine::ShippedFiles::RawFolder();
    return paths;
}

fs::path MakeTempFolder(const std::string& tag) {
    // mkdtemp overwrites the six X characters in place with the name it chose, so it needs a
    // writable string, and that string is the result.
    std::string pattern = (fs::temp_directory_path() / ("morvanta-" + tag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder under " +
                                 fs::temp_directory_path().string());
    }
    return pattern;
}

fs::path PrepareRunFolders(AppPaths& paths, const std::string& tag, const AppPaths* fallback) {
    fs::path made;
    // Given folders are left alone. The temporary folder is made only when the first missing one
    // asks for it, then shared: with just dataDir given and no fallback, config and pictures
    // become two subfolders of the same new folder.
    auto fill = [&](fs::path& dir, const fs::path& fallbackDir, const char* name) {
        if (!dir.empty()) {
            return;
        }
        if (fallback) {
            dir = fallbackDir;
            return;
        }
        if (made.empty()) {
            made = MakeTempFolder(tag);
        }
        dir = made / name;
    };
    AppPaths none;
    // The empty AppPaths only gives the reference something to bind to; fill uses its second
    // argument only when a fallback was passed.
    const AppPaths& f = fallback ? *fallback : none;
    fill(paths.dataDir, f.dataDir, "data");
    fill(paths.configDir, f.configDir, "config");
    fill(paths.picturesDir, f.picturesDir, "pictures");
    if (paths.rawFilesDir.empty()) {
        paths.rawFilesDir = AppPaths::FromEnvironment().rawFilesDir;
    }
    // The raw files folder is left out because it is shipped content that the run does not create.
    for (const fs::path& dir : {paths.dataDir, paths.configDir, paths.picturesDir}) {
        fs::create_directories(dir);
    }
    return made;
}
