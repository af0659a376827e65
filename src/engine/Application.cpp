/*
 * Answers the app's questions about its platform, the local time and its files. Now prefers the
 * clock given to SetClock over the system's, and a failed write is logged with its path and
 * returned as false.
 */
#include "engine/Application.h"

#include <ctime>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

const char* PlatformName(Platform platform) {
    switch (platform) {
        case Platform::LinuxDesktop:
            return "linux-desktop";
        case Platform::LinuxHeadless:
            return "linux-headless";
        case Platform::Android:
            return "android";
        case Platform::WebBrowser:
            return "web-browser";
    }
    return "?";
}

Application::Application(Settings settings, Log& log) : _settings(std::move(settings)), _log(log) {}

LocalDateTime Application::Now() const {
    if (_clock) {
        return _clock();
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and month 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

void Application::SetDayPeriodDesignators(std::string am, std::string pm) {
    _am = std::move(am);
    _pm = std::move(pm);
}

bool Application::WriteAllBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::string error;
    if (!WriteFileAtomic(path, bytes, error)) {
        _log.Error("Cannot write " + path.string() + ": " + error);
        return false;
    }
    return true;
}

bool Application::FileExists(const std::filesystem::path& path) const {
    std::error_code ec;
    // With the error code this does not throw; a folder, a missing path or a failed lookup gives
    // false.
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace engine
