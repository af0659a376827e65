#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Log;

// The preferences store: named integers, floats and strings kept in one JSON file. Changes live
// in memory until Save(), which the engine also calls when the app is paused and on a clean quit,
// as a phone would. Saving is atomic. A missing file is an empty store; an unreadable or corrupt
// one is logged, kept beside as "<name>.corrupt", and the store starts empty.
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

private:
    using Value = std::variant<int, float, std::string>;
    void Load();

    std::filesystem::path _file;
    Log& _log;
    std::map<std::string, Value> _values;
    bool _dirty = false;
};

}  // namespace engine
