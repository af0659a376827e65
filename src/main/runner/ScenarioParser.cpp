/*
 * Turns the text of a scenario script into a ScenarioScript holding commands, header options and
 * errors. ParseFile checks the path, loads the bytes and hands them to Parse, which cuts them into
 * lines, splits each with Tokenize and lets a LineParser fill one ScenarioCommand from the words.
 * A bad line adds an error and reading goes on, so one pass can report several mistakes. A script
 * may run only if its error list stays empty. Calls share no state except the name catalogue,
 * which Parse passes on to LineParser.
 */
#include "main/runner/ScenarioParser.h"

#include <fstream>
#include <sstream>

#include "main/runner/LineParser.h"
#include "main/runner/ScriptText.h"

namespace {

using Token = ScenarioParser::Token;

// Matched from the first column and to the letter, so an indented line or "#options:" is just a
// comment.
constexpr std::string_view OPTIONS_PREFIX = "# options:";

// The line as messages show it: its words, quoted ones in quotes, without the comment.
std::string Canonical(const std::vector<Token>& tokens) {
    // Runs of blanks shrink to one: `wait   2  # pause` gives "wait 2".
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty()) {
            out += ' ';
        }
        out += t.quoted ? ScriptQuoted(t.text) : t.text;
    }
    return out;
}

}  // namespace

// [SECTION] words

bool ScenarioParser::Tokenize(std::string_view line, std::vector<Token>& tokens,
                              std::string& error) {
    // On failure the words read before the bad one stay in `tokens`, so a caller must look at the
    // result first.
    tokens.clear();
    size_t i = 0;
    // A '\r' counts as blank so that a line ending in "\r\n" leaves no stray character on its last
    // word.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        // Reached only where a word would start: `a #b` ends after `a`, while `a#b` stays one
        // word.
        if (line[i] == '#') {
            return true;
        }
        Token token;
        if (line[i] == '"') {
            // The flag sets a quoted word apart from a bare one with the same text. `""` gives a
            // token too, with empty text.
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash at the very end leaves `closed` false, so the line fails as an
                    // unclosed quote.
                    if (i >= line.size()) {
                        break;
                    }
                    char e = line[i++];
                    if (e == '"' || e == '\\') {
                        token.text += e;
                    } else if (e == 'n') {
                        token.text += '\n';
                    } else if (e == 't') {
                        token.text += '\t';
                    } else {
                        error = std::string("unknown escape \\") + e +
                                " in a quoted word (use \\\" \\\\ \\n or \\t)";
                        return false;
                    }
                    continue;
                }
                token.text += c;
            }
            if (!closed) {
                error = "a quoted word is not closed (missing \")";
                return false;
            }
            // `"a"b` is refused here; otherwise it would silently become two words.
            if (i < line.size() && !blank(line[i])) {
                error = "a quoted word must be followed by a blank";
                return false;
            }
        } else {
            if (line[i] == '[' || line[i] == '{') {
                // A list or an object, as JSON (["TRIGGER_WALK", "TRIGGER_RUN"]): the texts in it
                // may hold quotes, blanks and #; the word goes on at least until its brackets
                // close.
                int depth = 0;
                // Brackets inside a text are copied but not counted: in ["a]"] the first ] is
                // skipped and the second brings the depth to 0.
                bool inText = false;
                while (i < line.size()) {
                    char c = line[i++];
                    token.text += c;
                    if (inText) {
                        // The backslash and the character after it are both kept undecoded, and an
                        // escaped quote does not end the text.
                        if (c == '\\' && i < line.size()) {
                            token.text += line[i++];
                        } else if (c == '"') {
                            inText = false;
                        }
                    } else if (c == '"') {
                        inText = true;
                    } else if (c == '[' || c == '{') {
                        ++depth;
                    } else if ((c == ']' || c == '}') && --depth == 0) {
                        break;
                    }
                }
                // A text left open inside the list also ends here, since its closing bracket was
                // never counted.
                if (depth != 0) {
                    error = "a list or an object is not closed (missing ] or })";
                    return false;
                }
            }
            // Runs after a closed list as well: `[1]x` stays one word, and `[1]"x"` is an error.
            while (i < line.size() && !blank(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word; put the whole word in quotes";
                    return false;
                }
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// [SECTION] whole scripts

ScenarioScript ScenarioParser::Parse(std::string_view text, std::string fileName) const {
    ScenarioScript script;
    script.fileName = std::move(fileName);
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";  // some editors write one
    // Left in place, the mark would join the first word and hide an options line at the top.
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    int lineNumber = 0;
    size_t start = 0;
    // `start` may equal the size: after a final newline one more, empty, line is read, finds no
    // newline and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++lineNumber;
        std::vector<Token> tokens;
        std::string error;
        auto report = [&](const std::string& message) {
            script.errors.push_back(script.fileName + ":" + std::to_string(lineNumber) + ": " +
                                    message);
        };
        // The line still goes through Tokenize below, where its leading # yields no words and so
        // no command.
        if (script.commands.empty() && line.substr(0, OPTIONS_PREFIX.size()) == OPTIONS_PREFIX) {
            // The header's options: before the first command only.
            std::string_view rest = line.substr(OPTIONS_PREFIX.size());
            // Only the end is trimmed; the blank after the colon stays in the stored text.
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) {
                rest.remove_suffix(1);
            }
            script.options.push_back({lineNumber, std::string(rest)});
        }
        if (!Tokenize(line, tokens, error)) {
            // No words and no error means a blank or comment line, which is skipped but still
            // counted in `lineNumber`.
            report(error);
        } else if (!tokens.empty()) {
            ScenarioCommand command;
            command.line = lineNumber;
            command.source = Canonical(tokens);
            LineParser parser(_names, command, error);
            if (parser.Parse(tokens)) {
                script.commands.push_back(std::move(command));
            } else {
                report(error);
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        // A line adds at most one error, so reading stops right at the limit. When no text
        // follows, `stoppedAtLine` stays 0, because the whole script was read.
        if (script.errors.size() >= MAX_ERRORS && end + 1 < text.size()) {
            script.stoppedAtLine = lineNumber;
            break;
        }
        start = end + 1;
    }
    return script;
}

ScenarioScript ScenarioParser::ParseFile(const std::filesystem::path& file) const {
    std::string name = file.string();
    // These errors concern the file as a whole, so they carry its name but no line number.
    auto unreadable = [&](const std::string& why) {
        ScenarioScript script;
        script.fileName = name;
        script.errors.push_back(name + ": " + why);
        return script;
    };
    std::error_code ec;
    // The status follows symbolic links, so a link to a plain file is accepted. The kind is
    // checked before opening because opening a pipe could block until something writes to it.
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        return unreadable("cannot read the scenario file (check the path and that it is readable)");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return unreadable(
            std::string("is ") +
            (std::filesystem::is_directory(status) ? "a folder" : "not a plain file") +
            ", not a scenario file: give the path of a .scenario file");
    }
    // Checked before reading, so an oversized file is never loaded; one of exactly
    // MAX_SCRIPT_BYTES still passes.
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > MAX_SCRIPT_BYTES) {
        return unreadable("is larger than a scenario can be (" +
                          std::to_string(MAX_SCRIPT_BYTES / (1024 * 1024)) + " MB)");
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // `in` tells whether the file opened. An empty file sets the fail bit of `buffer` instead, so
    // it passes and parses to a script without commands.
    if (!in) {
        return unreadable("cannot read the scenario file (check the path and that it is readable)");
    }
    return Parse(buffer.str(), name);
}

const std::vector<std::string>& ScenarioParser::Usages() {
    // Built on the first call, in the order of Commands(), and kept for the rest of the program,
    // so the returned reference stays valid.
    static const std::vector<std::string> usages = [] {
        std::vector<std::string> out;
        for (const CommandForm& s : Commands()) {
            out.push_back(UsageOf(s));
        }
        return out;
    }();
    return usages;
}
