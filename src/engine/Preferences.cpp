/*
 * Keeps typed values in a map that is filled from a JSON file once, in the constructor, and
 * written back whole by Save. Load sorts what it finds into three outcomes: a usable file, a file
 * moved aside because its content is wrong, and a file that must not be touched. The last sets
 * _unreadable, which makes Save refuse for the rest of the object's life. Setters and deletions
 * change only the map and _dirty, and a successful Save clears _dirty.
 */
#include "engine/Preferences.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Save writes both constants and Load demands an exact match, so changing either makes Load move
// existing files aside and start empty.
constexpr const char* FORMAT = "morvanta-preferences";
constexpr int VERSION = 1;

// Takes a double so that a value can be tested before it is narrowed: 1e39 is finite as a double
// but too large for a float. NaN and infinities fail as well.
bool FloatStorable(double d) {
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}

// One stored entry, {"int": 1}, {"float": 0.5} or {"string": "x"}; `why` says what is wrong.
template <class Value>
std::optional<Value> ParseEntry(const json& entry, std::string& why) {
    // Exactly one member is allowed, so {"int": 1, "float": 2} is refused rather than read as one
    // of the two.
    if (!entry.is_object() || entry.size() != 1) {
        why = "is not one of {\"int\": …}, {\"float\": …}, {\"string\": …}";
        return std::nullopt;
    }
    if (auto it = entry.find("int"); it != entry.end()) {
        // Unsigned numbers are tested first, as uint64_t, because a huge one would turn negative
        // as int64_t: 18446744073709551615 would become -1 and pass. 2147483648 is one above
        // INT_MAX and is refused, while 1.0 is parsed as a floating-point number and so is not a
        // whole number here.
        bool inRange = it->is_number_unsigned()  ? it->template get<uint64_t>() <= INT_MAX
                       : it->is_number_integer() ? it->template get<int64_t>() >= INT_MIN &&
                                                       it->template get<int64_t>() <= INT_MAX
                                                 : false;
        if (!it->is_number_integer()) {
            why = "is not a whole number";
        } else if (!inRange) {
            why = "is outside the 32-bit integer range";
        } else {
            return Value(static_cast<int>(it->template get<int64_t>()));
        }
        return std::nullopt;
    }
    if (auto it = entry.find("float"); it != entry.end()) {
        // Whole numbers are accepted too: {"float": 1} gives 1.0f.
        if (!it->is_number()) {
            why = "is not a number";
        } else if (!FloatStorable(it->template get<double>())) {
            why = "is outside the range of a float";
        } else {
            return Value(static_cast<float>(it->template get<double>()));
        }
        return std::nullopt;
    }
    if (auto it = entry.find("string"); it != entry.end()) {
        if (!it->is_string()) {
            why = "is not a string";
            return std::nullopt;
        }
        return Value(it->template get<std::string>());
    }
    why = "has no int, float or string value";
    return std::nullopt;
}

// "<file>.corrupt", or "<file>.corrupt.2", ".3", … when earlier copies exist.
fs::path FreeCorruptName(const fs::path& file) {
    fs::path name = file;
    name += ".corrupt";
    std::error_code ec;
    // symlink_status looks at the link itself, so even a dangling link counts as a taken name.
    // With ".corrupt" and ".corrupt.2" present, the loop tries both and stops at ".corrupt.3".
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) {
        name = file;
        name += ".corrupt." + std::to_string(n);
    }
    return name;
}

}  // namespace

Preferences::Preferences(fs::path file, Log& log) : _file(std::move(file)), _log(log) {
    RemoveStaleTemporaries(_file);
    Load();
}

void Preferences::Load() {
    std::error_code ec;
    // A missing file gives false with no error code and is simply an empty store; an error code
    // means nobody can tell whether the file is there.
    if (!fs::exists(_file, ec)) {
        if (ec) {
            _unreadable = true;
            _log.Error("Preferences file " + _file.string() + " cannot be reached (" +
                       ec.message() +
                       "): running with default preferences; the file is left as it is and "
                       "will not be overwritten");
        }
        return;
    }
    std::string error;
    auto text = ReadFile(_file, error);
    if (!text) {
        // A file we cannot read may be perfectly good: never move or overwrite it.
        _unreadable = true;
        _log.Error("Preferences file " + _file.string() + " cannot be read (" + error +
                   "): running with default preferences; the file is left as it is and will "
                   "not be overwritten (check its permissions)");
        return;
    }
    std::string problem;
    try {
        json doc = json::parse(*text);
        const json* values = nullptr;
        // Each contains() check must come before its doc[...] lookup, since on this non-const
        // object the lookup would insert a null for a missing key.
        if (!doc.is_object() || !doc.contains("format") || doc["format"] != FORMAT) {
            problem = "is not a preferences file";
        } else if (!doc.contains("version") || !doc["version"].is_number_integer() ||
                   doc["version"].get<int64_t>() != VERSION) {
            problem = "has a format version this app does not read (it reads version " +
                      std::to_string(VERSION) + ")";
        } else if (!doc.contains("values") || !(values = &doc["values"])->is_object()) {
            problem = "is corrupt (\"values\" is not an object)";
        } else {
            for (auto& [key, entry] : values->items()) {
                std::string why;
                // Value is private to Preferences, so ParseEntry receives it as a template
                // argument.
                if (auto value = ParseEntry<Value>(entry, why)) {
                    _values[key] = std::move(*value);
                } else {
                    // A value left out here does not set _dirty. It stays in the file until the
                    // next successful Save, which rewrites the file from the map and so drops it.
                    _log.Warning("Preferences file " + _file.string() + ": the value of '" + key +
                                 "' " + why + "; it is left out, the other values are kept");
                }
            }
        }
    } catch (const std::exception& e) {
        problem = std::string("is corrupt (") + e.what() + ")";
    }
    if (problem.empty()) {
        return;
    }
    // An exception may have come after some values were stored, so a rejected file must not leave
    // part of them behind.
    _values.clear();
    fs::path corrupt = FreeCorruptName(_file);
    // After a successful move _unreadable stays false, so a later Save may create a new file under
    // the old name.
    fs::rename(_file, corrupt, ec);
    if (ec) {
        // Without a copy aside the file must not be overwritten either.
        _unreadable = true;
        _log.Error("Preferences file " + _file.string() + " " + problem +
                   " and could not be moved aside to " + corrupt.string() + " (" + ec.message() +
                   "): running with default preferences; the file is left as it is");
        return;
    }
    _log.Warning("Preferences file " + _file.string() + " " + problem +
                 ": starting with empty preferences; kept as " + corrupt.string());
}

void Preferences::SetInt(const std::string& key, int value) {
    _values[key] = value;
    _dirty = true;
}
void Preferences::SetFloat(const std::string& key, float value) {
    // Refusing the value leaves any earlier one under this key in place and _dirty as it was.
    if (!FloatStorable(value)) {
        _log.Warning("Preference '" + key + "' was not set: " + std::to_string(value) +
                     " is not a finite number and could not be stored");
        return;
    }
    _values[key] = value;
    _dirty = true;
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    _values[key] = value;
    _dirty = true;
}

// The stored type must match exactly, with no conversion: after SetFloat("x", 2.0f), GetInt("x",
// 7) returns 7. The other getters work the same way.
int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    if (auto* i = std::get_if<int>(&it->second)) {
        return *i;
    }
    return fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    if (auto* f = std::get_if<float>(&it->second)) {
        return *f;
    }
    return fallback;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    if (auto* s = std::get_if<std::string>(&it->second)) {
        return *s;
    }
    return fallback;
}

bool Preferences::HasKey(const std::string& key) const {
    return _values.count(key) > 0;
}

void Preferences::DeleteKey(const std::string& key) {
    // erase stands first so that it runs even when _dirty is already true. Deleting an absent key
    // leaves _dirty unchanged.
    _dirty = _values.erase(key) > 0 || _dirty;
}

void Preferences::DeleteAll() {
    _values.clear();
    _dirty = true;
}

bool Preferences::Save() {
    if (_unreadable) {
        _log.Warning("Preferences were not saved to " + _file.string() +
                     ": that file could not be read at start, and saving would overwrite it");
        return false;
    }
    // Starting from an explicit object makes an empty store write {}; a default json value would
    // be null, which Load rejects as corrupt.
    json values = json::object();
    for (auto& [key, value] : _values) {
        if (auto* i = std::get_if<int>(&value)) {
            values[key] = {{"int", *i}};
        } else if (auto* f = std::get_if<float>(&value)) {
            // The float is widened to a double for JSON, so 0.1f is written with more digits than
            // 0.1, but narrowing it again in ParseEntry gives the same float.
            values[key] = {{"float", *f}};
        } else {
            values[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    json doc = {{"format", FORMAT}, {"version", VERSION}, {"values", values}};
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const json::exception& e) {
        // A string that is not valid UTF-8 cannot be written as JSON.
        _log.Error("Cannot save preferences to " + _file.string() + ": " + e.what());
        return false;
    }
    std::string error;
    if (!WriteFileAtomic(_file, text, error, _writeFault ? &*_writeFault : nullptr)) {
        _log.Error("Cannot save preferences to " + _file.string() + ": " + error +
                   " (check that the folder exists and is writable, and that the disk has room)");
        return false;
    }
    // Reached only after the file was written, so a failed save keeps the changes marked as
    // unsaved and can be tried again.
    _dirty = false;
    ++_savedCount;
    return true;
}

}  // namespace engine
