#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "main/runner/LineParser.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioCommand.h"

// Reads a scenario script: one command a line, blank lines and `#` comments ignored, words
// separated by blanks, "double quotes" around a word with blanks (\" and \\ inside), and a
// word that begins with [ or { read as JSON up to its closing bracket (its texts may hold
// quotes and blanks). The whole
// script is read and checked before anything runs; every error names its line. The comment
// lines "# options: ..." before the first command are the script's own runner options.
class ScenarioParser {
public:
    // Object and scene names are checked against `names` when it is given.
    explicit ScenarioParser(const NameCatalogue* names = nullptr) : _names(names) {}

    // Reading stops after this many errors (a file that is no scenario at all would otherwise
    // cost a search for the nearest names on every one of its lines).
    static constexpr size_t MAX_ERRORS = 20;

    ScenarioScript Parse(std::string_view text, std::string fileName) const;
    // The largest script file read.
    static constexpr uintmax_t MAX_SCRIPT_BYTES = 4 * 1024 * 1024;
    // Reads the file first; a file that cannot be read, one that is not a plain file (a folder,
    // a pipe) or one larger than MAX_SCRIPT_BYTES is one error naming it.
    ScenarioScript ParseFile(const std::filesystem::path& file) const;

    // Every command as written in a script, with its arguments ("drag X0 Y0 X1 Y1 SECONDS").
    static const std::vector<std::string>& Usages();

    // Names that stand for something other than a scene object (`expect property @screen ...`).
    static constexpr const char* SCREEN_NAME = "@screen";
    static constexpr const char* APP_NAME = "@app";
    static constexpr const char* TRACKING_NAME = "@tracking";

    // One word of a line.
    using Token = ScriptToken;
    // Splits a line into words; stops at a `#` that starts a word. False with `error` set on an
    // unterminated quote or a bad escape.
    static bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error);

private:
    const NameCatalogue* _names;
};
