/*
 * Reads JSON asset documents and checks their members, turning each mismatch into a Problem.
 * ReadDocument is the boundary: it runs ParseDocument and the loader's callback inside one try
 * block and converts what they throw into an error text and false. The member readers build on
 * Member, so a missing key and a wrong type give separate messages.
 */
#include "engine/animation/AssetJson.h"

#include <sstream>

#include "engine/Files.h"

namespace engine::asset_json {

using json = nlohmann::json;

json ParseDocument(std::string_view text, const char* format, int version) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw Problem(std::string("is not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object()) {
        throw Problem("is not a JSON object");
    }
    // The order matters: presence and type are tested before the value is compared, and the
    // message dumps whatever tag was found, or says "missing".
    if (!doc.contains("format") || !doc["format"].is_string() || doc["format"] != format) {
        throw Problem(std::string("is not a ") + format + " file (its \"format\" tag is " +
                      (doc.contains("format") ? doc["format"].dump() : std::string("missing")) +
                      ")");
    }
    if (!doc.contains("version") || !doc["version"].is_number_integer()) {
        throw Problem("has no integer \"version\"");
    }
    int found = doc["version"].get<int>();
    // With `version` 1, only 1 passes; 0 and 2 are both refused.
    if (found < 1 || found > version) {
        throw Problem("has version " + std::to_string(found) + "; this build reads versions 1 to " +
                      std::to_string(version));
    }
    return doc;
}

std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, std::string& error) {
    std::string readError;
    auto text = ReadFile(file, readError);
    if (!text) {
        error = file.string() + ": cannot be read (" + readError + ")";
    }
    return text;
}

bool ReadDocument(std::string_view text, const std::string& source, const char* format, int version,
                  std::string& error,
                  const std::function<void(const json& doc, std::string& where)>& read) {
    // Declared outside the try block so that the handler can still read the last position the
    // callback set.
    std::string where;
    try {
        json doc = ParseDocument(text, format, version);
        read(doc, where);
    } catch (const std::exception& e) {
        // Catches the JSON library's own exceptions as well as Problem. With `where` at "state 0:
        // ", a missing name gives "hero.json: state 0: 'name' is missing".
        error = source + ": " + where + e.what();
        return false;
    }
    return true;
}

void RequireObject(const json& node) {
    if (!node.is_object()) {
        throw Problem("is not a JSON object");
    }
}

namespace {
// The check has to come first, because indexing a const JSON object with an absent key is
// undefined. The result refers into `node` and must not outlive it.
const json& Member(const json& node, const char* key) {
    if (!node.contains(key)) {
        throw Problem(std::string("'") + key + "' is missing");
    }
    return node[key];
}
}  // namespace

const json& Array(const json& node, const char* key) {
    const json& value = Member(node, key);
    if (!value.is_array()) {
        throw Problem(std::string("'") + key + "' is not an array");
    }
    return value;
}

std::string String(const json& node, const char* key) {
    const json& value = Member(node, key);
    if (!value.is_string()) {
        throw Problem(std::string("'") + key + "' is not a string");
    }
    return value.get<std::string>();
}

// Whole numbers are accepted too, so 2 reads as 2.0f.
float Number(const json& node, const char* key) {
    const json& value = Member(node, key);
    if (!value.is_number()) {
        throw Problem(std::string("'") + key + "' is not a number");
    }
    return value.get<float>();
}

// The fallback covers only an absent key; a key present with null or text still throws.
float NumberOr(const json& node, const char* key, float fallback) {
    return node.contains(key) ? Number(node, key) : fallback;
}

bool BoolOr(const json& node, const char* key, bool fallback) {
    if (!node.contains(key)) {
        return fallback;
    }
    if (!node[key].is_boolean()) {
        throw Problem(std::string("'") + key + "' is not true or false");
    }
    return node[key].get<bool>();
}

std::string Num(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace engine::asset_json
