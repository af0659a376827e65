#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reading helpers shared by the loaders of our JSON asset formats. Each failure throws a Problem
// whose text says what is wrong; the loader adds the file name in front.
namespace engine::asset_json {

struct Problem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the text and checks the "format" tag and the "version" (1 to `version`).
nlohmann::json ParseDocument(std::string_view text, const char* format, int version);

// The text of an asset file; nothing, with `error` set to "<file>: cannot be read (<why>)", when
// it cannot be read.
std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, std::string& error);

// Reads one document of `source` (a file name, for the messages): parses and checks it as
// ParseDocument does, then hands it to `read`, which takes what it needs and may set `where`
// ("track 2: ") to say where it is. Returns false, with `error` set to "<source>: <where><what is
// wrong>", when anything fails.
bool ReadDocument(std::string_view text, const std::string& source, const char* format, int version,
                  std::string& error,
                  const std::function<void(const nlohmann::json& doc, std::string& where)>& read);

void RequireObject(const nlohmann::json& node);
const nlohmann::json& Array(const nlohmann::json& node, const char* key);
std::string String(const nlohmann::json& node, const char* key);
float Number(const nlohmann::json& node, const char* key);
// The optional members: `fallback` when absent, a Problem when of the wrong kind.
float NumberOr(const nlohmann::json& node, const char* key, float fallback);
bool BoolOr(const nlohmann::json& node, const char* key, bool fallback);

// A float as short text, "0.25".
std::string Num(float value);

}  // namespace engine::asset_json
