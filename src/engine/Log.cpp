/*
 * Keeps log lines in memory and passes each one on to an optional sink and, from the echo level
 * up, to stderr. Writing, reading and clearing take the same mutex, so a reader sees whole
 * entries.
 */
#include "engine/Log.h"

#include <cstdio>
#include <ctime>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    // The clock runs under the lock too, so it must not use this log. Without a clock the entry
    // gets 0 seconds.
    double seconds = _clock ? _clock() : 0.0;
    _entries.push_back({level, seconds, std::string(text)});
    if (_sink) {
        _sink(level, text);
    }
    if (_echo && level >= _echoLevel) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
        // A string_view need not end in a null character, so its length is passed along with the
        // data.
        std::fprintf(stderr, "%s [%s] %.*s\n", stamp, LogLevelName(level),
                     static_cast<int>(text.size()), text.data());
    }
}

std::vector<LogEntry> Log::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

size_t Log::Size() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

// A `from` at or past the end counts nothing.
size_t Log::Count(std::string_view needle, size_t from) const {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    for (size_t i = from; i < _entries.size(); ++i) {
        if (_entries[i].text.find(needle) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void Log::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace engine
