#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/Files.h"

namespace engine {

class Log;

// The preferences store: named integers, floats and strings kept in one JSON file. Changes live
// in memory until Save(), which the engine also calls when the app is paused and on a clean quit,
// as a phone would. Saving is atomic and writes through a symbolic link; temporary files left by a
// process that died mid-save are removed at start. A missing file is an empty store. A corrupt one
// (not JSON, another format or version, "values" not an object) is logged, kept beside as
// "<name>.corrupt" (".corrupt.2", … when earlier copies exist), and the store starts empty. A
// value that cannot be held (an integer outside 32 bits, a float outside a float's range, a
// malformed entry) is left out with a warning and the rest is kept. A file that exists but cannot
// be read is left untouched: the store runs with defaults and never overwrites it.
class Preferences {
public:
    Preferences(std::filesystem::path file, Log& log);

    // [SECTION] values
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    size_t Size() const { return _values.size(); }

    // [SECTION] storage
    // Writes the file now; false (and a logged error naming the file and the reason) on failure.
    bool Save();
    const std::filesystem::path& File() const { return _file; }
    bool HasUnsavedChanges() const { return _dirty; }
    // Counts the saves that wrote the file, so a platform that keeps files elsewhere (a browser's
    // storage) knows when to store them again.
    unsigned SavedCount() const { return _savedCount; }
    // True when the file existed but could not be read; Save() then refuses to overwrite it.
    bool FileUnreadable() const { return _unreadable; }
    // Makes every following save fail midway, as a full disk would (tests); nullopt: none.
    void SetWriteFault(std::optional<WriteFault> fault) { _writeFault = fault; }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();

    std::filesystem::path _file;
    Log& _log;
    std::map<std::string, Value> _values;
    bool _dirty = false;
    unsigned _savedCount = 0;
    bool _unreadable = false;
    std::optional<WriteFault> _writeFault;
};

}  // namespace engine
