#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug: what a library says of itself (only in the log file and the memory sink, unless echoed).
enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    double seconds = 0.0;  // engine real time when the line was written
    std::string text;
};

// The debug log. Every line goes to the memory sink (tests and the scenario runner read it) and,
// unless muted, to stderr with its level and wall-clock time.
class Log {
public:
    // [SECTION] writing
    void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    // [SECTION] sinks
    void SetEchoToStderr(bool echo) { _echo = echo; }
    bool EchoToStderr() const { return _echo; }
    // Lowest level echoed to stderr (the memory sink keeps everything).
    void SetEchoLevel(LogLevel level) { _echoLevel = level; }
    void SetClock(std::function<double()> clock) { _clock = std::move(clock); }
    // Also hands every line (all levels) to `sink`, e.g. a runner's log file; called from the
    // writing thread under the log's lock, so it must not write to the log itself.
    void SetLineSink(std::function<void(LogLevel, std::string_view)> sink) {
        std::lock_guard lock(_mutex);
        _sink = std::move(sink);
    }

    // [SECTION] reading
    std::vector<LogEntry> Entries() const;
    size_t Size() const;
    // Number of lines, from index `from` on, whose text contains `needle`.
    size_t Count(std::string_view needle, size_t from = 0) const;
    bool Contains(std::string_view needle, size_t from = 0) const {
        return Count(needle, from) > 0;
    }
    void Clear();

private:
    mutable std::mutex _mutex;  // the audio and camera threads may log too
    std::vector<LogEntry> _entries;
    bool _echo = true;
    LogLevel _echoLevel = LogLevel::Info;
    std::function<double()> _clock;
    std::function<void(LogLevel, std::string_view)> _sink;
};

}  // namespace engine
