#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Log;

enum class Platform { LinuxDesktop, LinuxHeadless, Android, WebBrowser };

const char* PlatformName(Platform platform);

// A local date and time, as a phone's clock shows it.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;   // month 1..12
    int hour = 0, minute = 0, second = 0;  // hour 0..23
};

// The app as the platform knows it: version, folders, platform identity, quitting, the local
// clock and locale, and plain file writes.
class Application {
public:
    struct Settings {
        std::string version;
        std::filesystem::path persistentDataPath;  // writable, kept across launches
        std::filesystem::path rawFilesPath;        // files shipped with the app, read-only
        Platform platform = Platform::LinuxHeadless;
    };

    Application(Settings settings, Log& log);

    // [SECTION] identity and folders
    const std::string& Version() const { return _settings.version; }
    const std::filesystem::path& PersistentDataPath() const { return _settings.persistentDataPath; }
    const std::filesystem::path& RawFilesPath() const { return _settings.rawFilesPath; }
    Platform GetPlatform() const { return _settings.platform; }

    // [SECTION] quitting
    void Quit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // [SECTION] clock and locale
    LocalDateTime Now() const;
    void SetClock(std::function<LocalDateTime()> clock) { _clock = std::move(clock); }
    const std::string& AmDesignator() const { return _am; }
    const std::string& PmDesignator() const { return _pm; }
    void SetDayPeriodDesignators(std::string am, std::string pm);

    // [SECTION] files
    // Creates or replaces the file (atomically); errors are logged with the path and the reason.
    bool WriteAllBytes(const std::filesystem::path& path, std::string_view bytes);
    bool FileExists(const std::filesystem::path& path) const;

private:
    Settings _settings;
    Log& _log;
    bool _quitRequested = false;
    std::function<LocalDateTime()> _clock;
    std::string _am = "AM";
    std::string _pm = "PM";
};

}  // namespace engine
