#include "engine/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
constexpr const char* FORMAT = "morvanta-preferences";
constexpr int VERSION = 1;
}  // namespace

Preferences::Preferences(fs::path file, Log& log) : _file(std::move(file)), _log(log) {
    Load();
}

void Preferences::Load() {
    std::error_code ec;
    if (!fs::exists(_file, ec)) {
        return;
    }
    std::string error;
    auto text = ReadFile(_file, error);
    std::string problem;
    if (!text) {
        problem = "cannot be read (" + error + ")";
    } else {
        try {
            json doc = json::parse(*text);
            if (!doc.is_object() || doc.value("format", "") != FORMAT) {
                problem = "is not a preferences file";
            } else if (doc.value("version", 0) > VERSION || doc.value("version", 0) < 1) {
                problem = "has an unknown version";
            } else {
                for (auto& [key, entry] : doc.at("values").items()) {
                    if (entry.contains("int")) {
                        _values[key] = entry.at("int").get<int>();
                    } else if (entry.contains("float")) {
                        _values[key] = entry.at("float").get<float>();
                    } else if (entry.contains("string")) {
                        _values[key] = entry.at("string").get<std::string>();
                    } else {
                        throw std::runtime_error("entry '" + key + "' has no value");
                    }
                }
            }
        } catch (const std::exception& e) {
            problem = std::string("is corrupt (") + e.what() + ")";
        }
    }
    if (problem.empty()) {
        return;
    }
    _values.clear();
    fs::path corrupt = _file;
    corrupt += ".corrupt";
    fs::rename(_file, corrupt, ec);
    std::string kept = ec ? "; it could not be moved aside (" + ec.message() + ")"
                          : "; kept as " + corrupt.string();
    _log.Warning("Preferences file " + _file.string() + " " + problem +
                 ": starting with empty preferences" + kept);
}

void Preferences::SetInt(const std::string& key, int value) {
    _values[key] = value;
    _dirty = true;
}
void Preferences::SetFloat(const std::string& key, float value) {
    _values[key] = value;
    _dirty = true;
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    _values[key] = value;
    _dirty = true;
}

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
    _dirty = _values.erase(key) > 0 || _dirty;
}

void Preferences::DeleteAll() {
    _values.clear();
    _dirty = true;
}

bool Preferences::Save() {
    json values = json::object();
    for (auto& [key, value] : _values) {
        if (auto* i = std::get_if<int>(&value)) {
            values[key] = {{"int", *i}};
        } else if (auto* f = std::get_if<float>(&value)) {
            values[key] = {{"float", *f}};
        } else {
            values[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    json doc = {{"format", FORMAT}, {"version", VERSION}, {"values", values}};
    std::string error;
    if (!WriteFileAtomic(_file, doc.dump(2) + "\n", error)) {
        _log.Error("Cannot save preferences to " + _file.string() + ": " + error +
                   " (check that the folder exists and is writable, and that the disk has room)");
        return false;
    }
    _dirty = false;
    return true;
}

}  // namespace engine
