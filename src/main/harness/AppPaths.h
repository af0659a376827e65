#pragma once

#include <filesystem>
#include <string>

// Where the app keeps its files on a Linux desktop, following the XDG base directories.
struct AppPaths {
    std::filesystem::path dataDir;      // $XDG_DATA_HOME/morvanta
    std::filesystem::path configDir;    // $XDG_CONFIG_HOME/morvanta
    std::filesystem::path picturesDir;  // the user's Pictures folder (XDG user dir)
    std::filesystem::path rawFilesDir;  // files shipped with the app

    static AppPaths FromEnvironment();
    std::filesystem::path PreferencesFile() const { return configDir / "preferences.json"; }
};

// A fresh, empty folder under the system's temporary folder ("morvanta-<tag>-XXXXXX").
std::filesystem::path MakeTempFolder(const std::string& tag);
