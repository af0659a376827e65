#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Where the app keeps its files on a Linux desktop, following the XDG base directories.
struct AppPaths {
    std::filesystem::path dataDir;      // $XDG_DATA_HOME/morvanta
    std::filesystem::path configDir;    // $XDG_CONFIG_HOME/morvanta
    std::filesystem::path picturesDir;  // the user's Pictures folder (XDG user dir)
    std::filesystem::path rawFilesDir;  // files shipped with the app
    std::string notice;  // from FromEnvironment: what the app's log should say about them, or ""

    static AppPaths FromEnvironment();
    std::filesystem::path PreferencesFile() const { return configDir / "preferences.json"; }
};

// The Pictures folder that the text of a user-dirs.dirs file names in its XDG_PICTURES_DIR line
// ("$HOME/..." under `home`, or an absolute path), read as xdg-user-dirs reads it; nothing when
// no line names one.
std::optional<std::filesystem::path> PicturesDirFromUserDirs(std::string_view text,
                                                             const std::filesystem::path& home);

// Reads a user-dirs.dirs file into `text`: false, with nothing read, when it is missing or not a
// regular file (a FIFO, a device); at most 64 KiB of it.
bool ReadUserDirsFile(const std::filesystem::path& file, std::string& text);

// A fresh, empty folder under the system's temporary folder ("morvanta-<tag>-XXXXXX").
std::filesystem::path MakeTempFolder(const std::string& tag);

// Fills in the run's folders (data, config, pictures) that are not given: from `fallback` when
// one is given, else as fresh ones ("data", "config", "pictures") in one new temporary folder,
// which is returned (empty when none was made; the caller removes it). The raw files come from
// the build when not given. Creates every folder; throws an exception naming the one it cannot
// make.
std::filesystem::path PrepareRunFolders(AppPaths& paths, const std::string& tag,
                                        const AppPaths* fallback = nullptr);

// The settings folder held by one running app: a second app on the same folder would save its
// preferences over the first one's (the one quitting last wins, the other's tutorial flag is
// lost). Held for as long as the object lives, released by the system when the process ends.
class SettingsFolderLock {
public:
    // Takes the folder (its file "morvanta.lock"); nothing, with `error` a sentence, when another
    // running app holds it.
    static std::unique_ptr<SettingsFolderLock> Take(const std::filesystem::path& configDir,
                                                    std::string& error);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

private:
    SettingsFolderLock() = default;
    int _fd = -1;
};
