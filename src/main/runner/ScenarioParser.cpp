#include "main/runner/ScenarioParser.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Token = ScenarioParser::Token;

// [SECTION] the command table

struct Syntax {
    const char* words;  // the command as written: "tap", "expect text"
    CommandKind kind;
    const char* args;  // argument words of the usage
};

constexpr const char* DEVICE_WORDS =
    "portrait|portrait-upside-down|landscape-left|landscape-right|face-up|face-down";
constexpr const char* ORIENTATION_WORDS =
    "portrait|portrait-upside-down|landscape-left|landscape-right|auto-rotation";

const Syntax SYNTAX[] = {
    {"wait", CommandKind::Wait, "SECONDS"},
    {"frames", CommandKind::Frames, "N"},
    {"tap", CommandKind::TapObject, "NAME"},
    {"tap", CommandKind::TapPoint, "X Y"},
    {"drag", CommandKind::Drag, "X0 Y0 X1 Y1 SECONDS"},
    {"pinch", CommandKind::Pinch, "CX CY D0 D1 SECONDS"},
    {"touch-down", CommandKind::TouchDown, "FINGER X Y"},
    {"touch-move", CommandKind::TouchMove, "FINGER X Y"},
    {"touch-up", CommandKind::TouchUp, "FINGER [X Y]"},
    {"back", CommandKind::Back, ""},
    {"back-down", CommandKind::BackDown, ""},
    {"back-up", CommandKind::BackUp, ""},
    {"device", CommandKind::Device, DEVICE_WORDS},
    {"pause", CommandKind::Pause, ""},
    {"resume", CommandKind::Resume, ""},
    {"restart", CommandKind::Restart, ""},
    {"load", CommandKind::Load, "SCENE"},
    {"card", CommandKind::CardShow, "NAME show [X Y Z [YAW PITCH ROLL]]"},
    {"card", CommandKind::CardHide, "NAME hide"},
    {"screenshot", CommandKind::Screenshot, "FILE.png"},
    {"dump", CommandKind::Dump, "[FILE]"},
    {"expect scene", CommandKind::ExpectScene, "SCENE"},
    {"expect active", CommandKind::ExpectActive, "NAME"},
    {"expect inactive", CommandKind::ExpectInactive, "NAME"},
    {"expect visible", CommandKind::ExpectVisible, "NAME"},
    {"expect hidden", CommandKind::ExpectHidden, "NAME"},
    {"expect interactable", CommandKind::ExpectInteractable, "NAME"},
    {"expect not-interactable", CommandKind::ExpectNotInteractable, "NAME"},
    {"expect text", CommandKind::ExpectText, "NAME \"TEXT\""},
    {"expect listeners", CommandKind::ExpectListeners, "NAME N"},
    {"expect log", CommandKind::ExpectLog, "\"TEXT\""},
    {"expect no-log", CommandKind::ExpectNoLog, "\"TEXT\""},
    {"expect file", CommandKind::ExpectFile, "GLOB"},
    {"expect orientation", CommandKind::ExpectOrientation, ORIENTATION_WORDS},
    {"expect trigger", CommandKind::ExpectTrigger, "NAME TRIGGER"},
    {"expect state", CommandKind::ExpectState, "NAME STATE"},
    {"expect property", CommandKind::ExpectProperty, "NAME KEY VALUE [TOLERANCE]"},
    {"expect quit", CommandKind::ExpectQuit, ""},
};

std::string UsageOf(const Syntax& s) {
    std::string usage = s.words;
    if (*s.args) {
        usage += std::string(" ") + s.args;
    }
    return usage;
}

// The arguments of every form of a command: "NAME, or X Y" for tap.
std::string UsagesOf(std::string_view words) {
    std::string out;
    for (const Syntax& s : SYNTAX) {
        if (words == s.words) {
            std::string args = *s.args ? s.args : "no arguments";
            out += (out.empty() ? "" : ", or ") + args;
        }
    }
    return out;
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string JoinQuoted(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : ", ") + Quote(n);
    }
    return out;
}

// [SECTION] one line

class LineParser {
public:
    LineParser(const NameCatalogue* names, ScenarioCommand& command, std::string& error)
        : _names(names), _c(command), _error(error) {}

    bool Parse(const std::vector<Token>& tokens);

private:
    bool Fail(std::string message) {
        _error = std::move(message);
        return false;
    }
    bool Count(size_t min, size_t max) {
        if (_args.size() >= min && _args.size() <= max) {
            return true;
        }
        return Fail("'" + _words + "' takes " + UsagesOf(_words) + "; found " +
                    std::to_string(_args.size()) + " argument" + (_args.size() == 1 ? "" : "s"));
    }
    bool Number(size_t i, const char* what, double& out, double min = -HUGE_VAL) {
        const std::string& text = _args[i].text;
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        if (text.empty() || _args[i].quoted || *end != '\0' || !std::isfinite(out)) {
            return Fail(std::string(what) + " must be a number, not " + Quote(text));
        }
        if (out < min) {
            return Fail(std::string(what) + " must be at least " + FormatNumber(min) + ", not " +
                        Quote(text));
        }
        return true;
    }
    bool Integer(size_t i, const char* what, int& out, int min, int max) {
        double d = 0;
        if (!Number(i, what, d)) {
            return false;
        }
        if (d != std::floor(d) || d < min || d > max) {
            return Fail(std::string(what) + " must be a whole number from " + std::to_string(min) +
                        " to " + std::to_string(max) + ", not " + Quote(_args[i].text));
        }
        out = static_cast<int>(d);
        return true;
    }
    bool Numbers(size_t from, size_t to, const char* what) {
        for (size_t i = from; i < to; ++i) {
            double d = 0;
            if (!Number(i, what, d)) {
                return false;
            }
            _c.numbers.push_back(d);
        }
        return true;
    }
    bool Seconds(size_t i) {
        double d = 0;
        if (!Number(i, "SECONDS", d, 0.0)) {
            return false;
        }
        _c.numbers.push_back(d);
        return true;
    }
    bool Object(size_t i, bool allowSpecial = false) {
        _c.name = _args[i].text;
        if (allowSpecial &&
            (_c.name == ScenarioParser::SCREEN_NAME || _c.name == ScenarioParser::APP_NAME)) {
            return true;
        }
        if (_c.name.empty()) {
            return Fail("an object name cannot be empty");
        }
        if (_names && !_names->HasObject(_c.name)) {
            auto nearest = NameCatalogue::Nearest(_c.name, _names->ObjectNames());
            return Fail("unknown object name " + Quote(_c.name) + " (no scene builds it)" +
                        (nearest.empty() ? "" : "; nearest: " + JoinQuoted(nearest)));
        }
        return true;
    }
    bool SceneName(size_t i) {
        _c.name = _args[i].text;
        if (_names && !_names->HasScene(_c.name)) {
            return Fail("unknown scene " + Quote(_c.name) + "; the scenes are " +
                        JoinQuoted(_names->SceneNames()));
        }
        return true;
    }
    // A file name under one of the run's folders: relative, inside it.
    bool RelativePath(size_t i, const char* what) {
        const std::string& text = _args[i].text;
        std::filesystem::path p(text);
        if (text.empty() || p.is_absolute() || text.front() == '~') {
            return Fail(std::string(what) +
                        " must be a relative path inside the run's folder, not " + Quote(text));
        }
        for (const auto& part : p) {
            if (part == "..") {
                return Fail(std::string(what) + " may not leave the run's folder ('..'), in " +
                            Quote(text));
            }
        }
        _c.name = text;
        return true;
    }
    bool Text(size_t i) {
        _c.key = _args[i].text;
        return true;
    }
    bool Value(size_t i);
    bool Card();

    static std::string FormatNumber(double d) {
        std::ostringstream s;
        s << d;
        return s.str();
    }

    const NameCatalogue* _names;
    ScenarioCommand& _c;
    std::string& _error;
    std::string _words;
    std::vector<Token> _args;
};

bool LineParser::Value(size_t i) {
    const Token& t = _args[i];
    _c.valueText = t.text;
    if (t.quoted) {
        _c.value = t.text;
        return true;
    }
    nlohmann::json parsed = nlohmann::json::parse(t.text, nullptr, false);
    _c.value = parsed.is_discarded() ? nlohmann::json(t.text) : parsed;
    return true;
}

bool LineParser::Card() {
    if (_args.size() < 2) {
        return Count(2, 8);
    }
    _c.name = _args[0].text;
    if (_names && _names->ChecksCards() && !_names->HasCard(_c.name)) {
        return Fail("unknown card " + Quote(_c.name) + "; the cards are " +
                    JoinQuoted(_names->CardNames()));
    }
    const std::string& action = _args[1].text;
    if (action == "hide") {
        _c.kind = CommandKind::CardHide;
        return Count(2, 2);
    }
    if (action != "show") {
        return Fail("'card' takes " + UsagesOf("card") + "; " + Quote(action) +
                    " is neither show nor hide");
    }
    _c.kind = CommandKind::CardShow;
    if (_args.size() != 2 && _args.size() != 5 && _args.size() != 8) {
        return Fail("'card NAME show' takes no pose, X Y Z, or X Y Z YAW PITCH ROLL; found " +
                    std::to_string(_args.size() - 2) + " numbers");
    }
    if (_args.size() > 2) {
        if (!Numbers(2, _args.size(), "a card pose value")) {
            return false;
        }
        CardPose pose;
        pose.x = static_cast<float>(_c.numbers[0]);
        pose.y = static_cast<float>(_c.numbers[1]);
        pose.z = static_cast<float>(_c.numbers[2]);
        if (_c.numbers.size() == 6) {
            pose.yaw = static_cast<float>(_c.numbers[3]);
            pose.pitch = static_cast<float>(_c.numbers[4]);
            pose.roll = static_cast<float>(_c.numbers[5]);
        }
        _c.pose = pose;
    } else {
        _c.pose = CardPose{};
    }
    return true;
}

bool LineParser::Parse(const std::vector<Token>& tokens) {
    size_t skip = 1;
    _words = tokens[0].text;
    if (_words == "expect") {
        if (tokens.size() < 2) {
            return Fail(
                "'expect' needs what to expect: scene, active, visible, text, property, ...");
        }
        _words += " " + tokens[1].text;
        skip = 2;
    }
    const Syntax* syntax = nullptr;
    for (const Syntax& s : SYNTAX) {
        if (_words == s.words) {
            syntax = &s;
            break;
        }
    }
    if (!syntax || tokens[0].quoted) {
        std::vector<std::string> candidates;
        for (const Syntax& s : SYNTAX) {
            if (candidates.empty() || candidates.back() != s.words) {
                candidates.push_back(s.words);
            }
        }
        auto nearest = NameCatalogue::Nearest(_words, candidates);
        return Fail("unknown command " + Quote(_words) + "; nearest: " + JoinQuoted(nearest));
    }
    _args.assign(tokens.begin() + static_cast<long>(skip), tokens.end());
    _c.kind = syntax->kind;

    switch (syntax->kind) {
        case CommandKind::Wait:
            return Count(1, 1) && Seconds(0);
        case CommandKind::Frames:
            return Count(1, 1) && Integer(0, "N", _c.count, 0, 100000000);
        case CommandKind::TapObject:
        case CommandKind::TapPoint:
            if (!Count(1, 2)) {
                return false;
            }
            if (_args.size() == 1) {
                _c.kind = CommandKind::TapObject;
                return Object(0);
            }
            _c.kind = CommandKind::TapPoint;
            return Numbers(0, 2, "a screen coordinate");
        case CommandKind::Drag:
            return Count(5, 5) && Numbers(0, 4, "a screen coordinate") && Seconds(4);
        case CommandKind::Pinch: {
            if (!Count(5, 5) || !Numbers(0, 2, "a screen coordinate")) {
                return false;
            }
            double d = 0;
            for (size_t i = 2; i < 4; ++i) {
                if (!Number(i, "a finger distance", d, 0.0)) {
                    return false;
                }
                _c.numbers.push_back(d);
            }
            return Seconds(4);
        }
        case CommandKind::TouchDown:
        case CommandKind::TouchMove:
            return Count(3, 3) && Integer(0, "FINGER", _c.count, 0, 9) &&
                   Numbers(1, 3, "a screen coordinate");
        case CommandKind::TouchUp:
            if (_args.size() == 2) {
                return Count(1, 1);  // X without Y
            }
            return Count(1, 3) && Integer(0, "FINGER", _c.count, 0, 9) &&
                   Numbers(1, _args.size(), "a screen coordinate");
        case CommandKind::Back:
        case CommandKind::BackDown:
        case CommandKind::BackUp:
        case CommandKind::Pause:
        case CommandKind::Resume:
        case CommandKind::Restart:
        case CommandKind::ExpectQuit:
            return Count(0, 0);
        case CommandKind::Device:
            if (!Count(1, 1)) {
                return false;
            }
            if (_args[0].text == "unknown" ||
                !engine::ParseDeviceOrientation(_args[0].text.c_str(), _c.device)) {
                return Fail("'device' takes one of " + std::string(DEVICE_WORDS) + ", not " +
                            Quote(_args[0].text));
            }
            return true;
        case CommandKind::CardShow:
        case CommandKind::CardHide:
            return Card();
        case CommandKind::Screenshot:
            if (!Count(1, 1) || !RelativePath(0, "the screenshot file")) {
                return false;
            }
            if (std::filesystem::path(_c.name).extension() != ".png") {
                return Fail("a screenshot is a PNG file: its name ends in .png, unlike " +
                            Quote(_c.name));
            }
            return true;
        case CommandKind::Dump:
            return Count(0, 1) && (_args.empty() || RelativePath(0, "the dump file"));
        case CommandKind::ExpectScene:
        case CommandKind::Load:
            return Count(1, 1) && SceneName(0);
        case CommandKind::ExpectActive:
        case CommandKind::ExpectInactive:
        case CommandKind::ExpectVisible:
        case CommandKind::ExpectHidden:
        case CommandKind::ExpectInteractable:
        case CommandKind::ExpectNotInteractable:
            return Count(1, 1) && Object(0);
        case CommandKind::ExpectText:
        case CommandKind::ExpectTrigger:
        case CommandKind::ExpectState:
            return Count(2, 2) && Object(0) && Text(1);
        case CommandKind::ExpectListeners:
            return Count(2, 2) && Object(0) && Integer(1, "N", _c.count, 0, 1000000);
        case CommandKind::ExpectLog:
        case CommandKind::ExpectNoLog:
            if (!Count(1, 1)) {
                return false;
            }
            _c.name = _args[0].text;
            if (_c.name.empty()) {
                return Fail("the log text to look for cannot be empty");
            }
            return true;
        case CommandKind::ExpectFile:
            return Count(1, 1) && RelativePath(0, "the file pattern");
        case CommandKind::ExpectOrientation:
            if (!Count(1, 1)) {
                return false;
            }
            if (_args[0].text == "unknown" ||
                !engine::ParseScreenOrientation(_args[0].text.c_str(), _c.orientation)) {
                return Fail("'expect orientation' takes one of " + std::string(ORIENTATION_WORDS) +
                            ", not " + Quote(_args[0].text));
            }
            return true;
        case CommandKind::ExpectProperty: {
            if (!Count(3, 4) || !Object(0, true)) {
                return false;
            }
            _c.key = _args[1].text;
            if (_c.key.empty() || _c.key.front() == '.' || _c.key.back() == '.' ||
                _c.key.find("..") != std::string::npos) {
                return Fail("KEY is a dotted path such as transform.localEulerAngles.z, not " +
                            Quote(_c.key));
            }
            if (!Value(2)) {
                return false;
            }
            if (_args.size() == 4) {
                double tolerance = 0;
                if (!Number(3, "TOLERANCE", tolerance, 0.0)) {
                    return false;
                }
                if (!_c.value.is_number() && !_c.value.is_array() && !_c.value.is_object()) {
                    return Fail("a TOLERANCE applies to numbers; " + Quote(_args[2].text) +
                                " is not one");
                }
                _c.tolerance = tolerance;
            }
            return true;
        }
    }
    return Fail("unhandled command " + Quote(_words));
}

// The line as messages show it: its words, quoted ones in quotes, without the comment.
std::string Canonical(const std::vector<Token>& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty()) {
            out += ' ';
        }
        if (!t.quoted) {
            out += t.text;
            continue;
        }
        out += '"';
        for (char c : t.text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out;
}

}  // namespace

// [SECTION] words

bool ScenarioParser::Tokenize(std::string_view line, std::vector<Token>& tokens,
                              std::string& error) {
    tokens.clear();
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            return true;
        }
        Token token;
        if (line[i] == '"') {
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
            if (i < line.size() && !blank(line[i])) {
                error = "a quoted word must be followed by a blank";
                return false;
            }
        } else {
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
    int lineNumber = 0;
    size_t start = 0;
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
        if (!Tokenize(line, tokens, error)) {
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
        start = end + 1;
    }
    return script;
}

ScenarioScript ScenarioParser::ParseFile(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::string name = file.string();
    if (!in) {
        ScenarioScript script;
        script.fileName = name;
        script.errors.push_back(file.string() +
                                ": cannot read the scenario file (check the path and that it is "
                                "readable)");
        return script;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), name);
}

const std::vector<std::string>& ScenarioParser::Usages() {
    static const std::vector<std::string> usages = [] {
        std::vector<std::string> out;
        for (const Syntax& s : SYNTAX) {
            out.push_back(UsageOf(s));
        }
        return out;
    }();
    return usages;
}
