/*
 * Turns the tokens of one scenario line into a ScenarioCommand, or into a message saying what is
 * wrong with it. Parse finds the command's row in the table, keeps the remaining tokens as
 * arguments and calls the row's reader. The readers check the number of arguments and then pass
 * each to a shared check, which stores the result in _c or records a message through Fail. Numbers
 * are appended to _c.numbers in the order they are read, so the order of the checks is also the
 * layout of the command. Where a name catalogue is present, names are checked against it too.
 */
#include "main/runner/LineParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "main/runner/ScenarioParser.h"
#include "main/runner/ScriptText.h"

namespace {

// Only the wording of the refusal: engine::ParseDeviceOrientation decides what is accepted, so a
// word added there has to be added here by hand.
constexpr const char* DEVICE_WORDS =
    "portrait|portrait-upside-down|landscape-left|landscape-right|face-up|face-down";
constexpr const char* ORIENTATION_WORDS =
    "portrait|portrait-upside-down|landscape-left|landscape-right|auto-rotation";

std::string JoinNamed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : ", ") + Named(n);
    }
    return out;
}

// The ranges of a script's numbers (docs/scenarios.md states them).
constexpr double MAX_SECONDS = 3600.0;       // wait, drag, pinch: at most an hour
constexpr int MAX_FRAMES = 1000000;          // frames N
constexpr double MAX_POSE_METRES = 100.0;    // a card's position
constexpr double MAX_POSE_DEGREES = 3600.0;  // a card's turns
constexpr double MAX_TOLERANCE = 1e9;
// A value nested exactly 32 deep passes; 33 is refused.
constexpr int MAX_VALUE_DEPTH = 32;  // lists and objects inside one another
constexpr double MAX_TIME_SCALE = 100.0;

// Digits only, exactly `width` of them.
bool Digits(std::string_view text, size_t width, int& out) {
    if (text.size() != width || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    // Callers ask for two or four digits, so stoi neither throws nor overflows.
    out = std::stoi(std::string(text));
    return true;
}

// How deeply the lists and objects of a JSON text nest (strings skipped).
int NestingDepth(std::string_view text) {
    // The text [[1],{"a":[2]}] gives 3. It counts brackets without building anything, so it can
    // run on text that has not been parsed yet.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that an escaped quote does not end the
                // string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Stream formatting drops trailing zeros, so a message says 3600 where std::to_string would say
// 3600.000000.
std::string FormatNumber(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

}  // namespace

// [SECTION] the line

bool LineParser::Parse(const std::vector<ScriptToken>& tokens) {
    // Needs at least one token. The readers append to the lists in _c and ReadCard indexes its
    // numbers from 0, so _c must hold no numbers or names from an earlier line.
    size_t skip = 1;
    _words = tokens[0].text;
    if (_words == "expect") {
        if (tokens.size() < 2) {
            return Fail(
                "'expect' needs what to expect: scene, active, visible, text, property, ...");
        }
        // The commands that begin with expect are named by two words, so the second joins the name
        // and is not counted as an argument.
        _words += " " + tokens[1].text;
        skip = 2;
    }
    // A quoted first word is never a command, even when its text matches one.
    const CommandForm* form = tokens[0].quoted ? nullptr : FindCommand(_words);
    if (!form) {
        std::vector<std::string> candidates;
        for (const CommandForm& s : Commands()) {
            // Forms with the same words are neighbouring rows, so comparing with the last
            // candidate is enough to list each command once.
            if (candidates.empty() || candidates.back() != s.words) {
                candidates.push_back(s.words);
            }
        }
        auto nearest = NameCatalogue::Nearest(_words, candidates);
        return Fail("unknown command " + Named(_words) +
                    (nearest.empty() ? "; docs/scenarios.md lists the commands"
                                     : "; nearest: " + JoinNamed(nearest)));
    }
    _args.assign(tokens.begin() + static_cast<long>(skip), tokens.end());
    // Set before the reader runs, because ReadFilePattern looks at it, while ReadTap and ReadCard
    // replace it with the form they recognise.
    _c.kind = form->kind;
    return (this->*(form->read))();
}

// [SECTION] readers

bool LineParser::ReadSeconds() {
    return Count(1, 1) && Seconds(0);
}

bool LineParser::ReadFrames() {
    return Count(1, 1) && Integer(0, "N", _c.count, 0, MAX_FRAMES);
}

bool LineParser::ReadCount() {
    return Count(1, 1) && Integer(0, "N", _c.count, 0, MAX_FRAMES);
}

bool LineParser::ReadTimeScale() {
    double scale = 0;
    if (!Count(1, 1) || !Number(0, "SCALE", scale, 0.0, MAX_TIME_SCALE)) {
        return false;
    }
    _c.numbers.push_back(scale);
    return true;
}

bool LineParser::ReadClock() {
    if (!Count(2, 2)) {
        return false;
    }
    const std::string& date = _args[0].text;
    const std::string& time = _args[1].text;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length is tested first, which keeps the indexing and the substr calls inside the text.
    bool dateOk = date.size() == 10 && date[4] == '-' && date[7] == '-' &&
                  Digits(std::string_view(date).substr(0, 4), 4, year) &&
                  Digits(std::string_view(date).substr(5, 2), 2, month) &&
                  Digits(std::string_view(date).substr(8, 2), 2, day);
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    // The calendar check refuses days such as 2023-02-29 and accepts 2024-02-29. Year 0 needs its
    // own test because chrono counts it as a valid year.
    if (!dateOk || year < 1 || !ymd.ok()) {
        return Fail(
            "'clock' takes a date YYYY-MM-DD (a day of the calendar, from year 0001), "
            "not " +
            Named(date));
    }
    bool timeOk = time.size() == 8 && time[2] == ':' && time[5] == ':' &&
                  Digits(std::string_view(time).substr(0, 2), 2, hour) &&
                  Digits(std::string_view(time).substr(3, 2), 2, minute) &&
                  Digits(std::string_view(time).substr(6, 2), 2, second) && hour < 24 &&
                  minute < 60 && second < 60;
    if (!timeOk) {
        return Fail(
            "'clock' takes a time HH:MM:SS on the 24-hour clock (00:00:00 to "
            "23:59:59), not " +
            Named(time));
    }
    _c.clock = std::chrono::sys_days(ymd) + std::chrono::hours(hour) +
               std::chrono::minutes(minute) + std::chrono::seconds(second);
    return true;
}

bool LineParser::ReadAmPm() {
    if (!Count(2, 2)) {
        return false;
    }
    for (const ScriptToken& t : _args) {
        // Path separators are refused because the word may become part of a file name.
        if (t.text.empty() || t.text.find_first_of("/\\") != std::string::npos) {
            return Fail(
                "a day-period designator is a word a file name can hold (AM, p.m.), "
                "not " +
                Named(t.text));
        }
    }
    // The first designator travels in name and the second in key.
    _c.name = _args[0].text;
    _c.key = _args[1].text;
    return true;
}

bool LineParser::ReadTap() {
    if (!Count(1, 2)) {
        return false;
    }
    // The number of arguments alone picks the form: "tap 5" looks for an object named 5, while
    // "tap 5 8" is a point on the screen.
    if (_args.size() == 1) {
        _c.kind = CommandKind::TapObject;
        return Object(0);
    }
    _c.kind = CommandKind::TapPoint;
    return Numbers(0, 2, "a screen coordinate");
}

bool LineParser::ReadTapTogether() {
    constexpr size_t FINGERS = 10;
    if (_args.size() < 2 || _args.size() > FINGERS) {
        return Fail(
            "'tap-together' takes 2 to 10 objects, one finger each (NAME NAME ...); "
            "found " +
            std::to_string(_args.size()));
    }
    for (size_t i = 0; i < _args.size(); ++i) {
        if (!Object(i)) {
            return false;
        }
        // Object leaves each name in _c.name, where the next call overwrites it, so it is copied
        // out here and the leftover is cleared at the end.
        _c.names.push_back(_c.name);
    }
    _c.name.clear();
    return true;
}

bool LineParser::ReadGesture() {
    // SECONDS, then FINGER X0 Y0 X1 Y1 for each finger.
    if (_args.size() < 6 || (_args.size() - 1) % 5 != 0) {
        return Fail("'gesture' takes SECONDS, then FINGER X0 Y0 X1 Y1 for each finger; found " +
                    std::to_string(_args.size()) + " arguments");
    }
    if (!Seconds(0)) {
        return false;
    }
    // Integer has limited the finger to 0 to 9 before it is used as an index here.
    bool used[10] = {};
    for (size_t i = 1; i < _args.size(); i += 5) {
        int finger = 0;
        if (!Integer(i, "FINGER", finger, 0, 9)) {
            return false;
        }
        if (used[finger]) {
            return Fail("finger " + std::to_string(finger) +
                        " is given twice; each finger has one path");
        }
        used[finger] = true;
        // The layout is the seconds, then five numbers a finger: "2 0 10 20 30 40" is finger 0
        // going from (10, 20) to (30, 40) in 2 seconds.
        _c.numbers.push_back(finger);
        if (!Numbers(i + 1, i + 5, "a screen coordinate")) {
            return false;
        }
    }
    return true;
}

bool LineParser::ReadDrag() {
    // Leaves X0 Y0 X1 Y1 SECONDS in numbers, the seconds last.
    return Count(5, 5) && Numbers(0, 4, "a screen coordinate") && Seconds(4);
}

bool LineParser::ReadPinch() {
    if (!Count(5, 5) || !Numbers(0, 2, "a screen coordinate")) {
        return false;
    }
    // The distances are read one at a time because Numbers also accepts negative values, and a
    // distance starts at 0.
    double d = 0;
    for (size_t i = 2; i < 4; ++i) {
        if (!Number(i, "a finger distance", d, 0.0, MAX_COORDINATE)) {
            return false;
        }
        _c.numbers.push_back(d);
    }
    return Seconds(4);
}

bool LineParser::ReadTouch() {
    // The finger goes to count, so numbers holds only X and Y.
    return Count(3, 3) && Integer(0, "FINGER", _c.count, 0, 9) &&
           Numbers(1, 3, "a screen coordinate");
}

bool LineParser::ReadTouchUp() {
    if (_args.size() == 2) {
        // With two arguments this check cannot pass; it is called for its usage message.
        return Count(1, 1);  // X without Y
    }
    // With the finger alone, Numbers gets the empty range from 1 to 1 and succeeds, leaving
    // numbers empty to show that no point was given.
    return Count(1, 3) && Integer(0, "FINGER", _c.count, 0, 9) &&
           Numbers(1, _args.size(), "a screen coordinate");
}

bool LineParser::ReadNothing() {
    return Count(0, 0);
}

bool LineParser::ReadDevice() {
    if (!Count(1, 1)) {
        return false;
    }
    // The word unknown is refused before the engine's parser is asked, so a script cannot choose
    // it.
    if (_args[0].text == "unknown" ||
        !engine::ParseDeviceOrientation(_args[0].text.c_str(), _c.device)) {
        return Fail("'device' takes one of " + std::string(DEVICE_WORDS) + ", not " +
                    Named(_args[0].text));
    }
    return true;
}

bool LineParser::ReadCall() {
    if (!Count(2, 3) || !Object(0)) {
        return false;
    }
    _c.key = _args[1].text;
    // "FactsViewController.OnLeft" splits into a kind and a name, while "OnLeft" has an empty
    // kind, which later matches operations of every kind.
    const size_t dot = _c.key.find('.');
    const std::string kind = dot == std::string::npos ? "" : _c.key.substr(0, dot);
    const std::string name = dot == std::string::npos ? _c.key : _c.key.substr(dot + 1);
    // Refuses ".OnLeft" (no kind), "Kind." (no name) and "A.B.C", whose name part would still hold
    // a dot.
    if (name.empty() || (dot != std::string::npos && kind.empty()) ||
        name.find('.') != std::string::npos) {
        return Fail("OPERATION is Kind.Operation (FactsViewController.OnLeft) or Operation, not " +
                    Named(_c.key));
    }
    const bool withValue = _args.size() == 3;
    // Records whether a VALUE was given, which an empty or null value could not tell by itself.
    _c.count = withValue ? 1 : 0;
    if (withValue && !Value(2)) {
        return false;
    }
    // Without a catalogue only the form of the line can be checked, so any object and operation
    // pass.
    if (!_names) {
        return true;
    }
    std::vector<NameCatalogue::Operation> ops = _names->OperationsOf(_c.name);
    for (const NameCatalogue::Operation& op : ops) {
        // The first match decides whether a VALUE is needed, so with a bare name the order of the
        // catalogue's entries counts.
        if (op.name == name && (kind.empty() || op.kind == kind)) {
            if (op.takesValue != withValue) {
                return Fail(op.Written() + (op.takesValue ? " takes a VALUE: call " + _c.name +
                                                                " " + _c.key + " VALUE"
                                                          : std::string(" takes no value")));
            }
            return true;
        }
    }
    if (ops.empty()) {
        return Fail(Named(_c.name) +
                    " answers no operation by name: none of its components "
                    "declares one");
    }
    std::vector<std::string> written;
    for (const NameCatalogue::Operation& op : ops) {
        // Suggestions are written the way the script wrote its own: bare names for a bare name,
        // Kind.Operation otherwise.
        written.push_back(kind.empty() ? op.name : op.Written());
    }
    // Two kinds can declare an operation of the same name, which would repeat a bare suggestion;
    // repeats standing side by side are dropped.
    written.erase(std::unique(written.begin(), written.end()), written.end());
    return Fail(Named(_c.name) + " answers no operation " + Named(_c.key) +
                "; nearest: " + JoinNamed(NameCatalogue::Nearest(_c.key, written)));
}

bool LineParser::ReadCard() {
    if (_args.size() < 2) {
        // Fewer than two arguments always fail this check, which supplies the usage message and
        // keeps _args[1] below in range.
        return Count(2, 8);
    }
    _c.name = _args[0].text;
    if (_names && _names->ChecksCards() && !_names->HasCard(_c.name)) {
        std::vector<std::string> cards = _names->CardNames();
        auto nearest = NameCatalogue::Nearest(_c.name, cards, 1);
        return Fail("unknown card " + Named(_c.name) +
                    (nearest.empty() ? "" : "; nearest: " + JoinNamed(nearest)) +
                    " (the cards are " + JoinNamed(cards) + ")");
    }
    const std::string& action = _args[1].text;
    if (action == "hide") {
        _c.kind = CommandKind::CardHide;
        return Count(2, 2);
    }
    if (action != "show") {
        return Fail("'card' takes " + ArgumentsOf("card") + "; " + Named(action) +
                    " is neither show nor hide");
    }
    _c.kind = CommandKind::CardShow;
    // The name and the action make 2 arguments, a position adds 3 and the turns 3 more, so a
    // position cannot be given in part.
    if (_args.size() != 2 && _args.size() != 5 && _args.size() != 8) {
        return Fail("'card NAME show' takes no pose, X Y Z, or X Y Z YAW PITCH ROLL; found " +
                    std::to_string(_args.size() - 2) + " numbers");
    }
    CardPose pose;
    if (_args.size() > 2) {
        // With 5 arguments the second call has an empty range, so numbers ends with 3 entries, or
        // with 6 when the turns are given.
        if (!Numbers(2, 5, "a card's position (metres)", MAX_POSE_METRES) ||
            !Numbers(5, _args.size(), "a card's turn (degrees)", MAX_POSE_DEGREES)) {
            return false;
        }
        pose.x = static_cast<float>(_c.numbers[0]);
        pose.y = static_cast<float>(_c.numbers[1]);
        pose.z = static_cast<float>(_c.numbers[2]);
        if (_c.numbers.size() == 6) {
            pose.yaw = static_cast<float>(_c.numbers[3]);
            pose.pitch = static_cast<float>(_c.numbers[4]);
            pose.roll = static_cast<float>(_c.numbers[5]);
        }
    }
    // A show without numbers stores the default pose; a hide returned earlier and leaves the pose
    // as it was.
    _c.pose = pose;
    return true;
}

bool LineParser::ReadScreenshot() {
    if (!Count(1, 1) || !RelativePath(0, "the screenshot file")) {
        return false;
    }
    // The comparison is exact: shot.PNG is refused, and so is a file named just .png, which has no
    // extension to std::filesystem.
    if (std::filesystem::path(_c.name).extension() != ".png") {
        return Fail("a screenshot is a PNG file: its name ends in .png, unlike " + Named(_c.name));
    }
    return true;
}

bool LineParser::ReadDump() {
    // The path is optional; without it _c.name is left untouched.
    return Count(0, 1) && (_args.empty() || RelativePath(0, "the dump file"));
}

bool LineParser::ReadScene() {
    return Count(1, 1) && SceneName(0);
}

bool LineParser::ReadObject() {
    return Count(1, 1) && Object(0);
}

bool LineParser::ReadObjectAndText() {
    if (!Count(2, 2) || !Object(0)) {
        return false;
    }
    // An empty text is accepted here, unlike in ReadLogText.
    _c.key = _args[1].text;
    return true;
}

bool LineParser::ReadListeners() {
    return Count(2, 2) && Object(0) && Integer(1, "N", _c.count, 0, 1000000);
}

bool LineParser::ReadLogText() {
    if (!Count(1, 1)) {
        return false;
    }
    _c.name = _args[0].text;
    // Every text contains the empty one, so looking for it would tell nothing.
    if (_c.name.empty()) {
        return Fail("the log text to look for cannot be empty");
    }
    return true;
}

bool LineParser::ReadFilePattern() {
    // A script cannot write -1, since N starts at 0, so an explicit count of 0 stays distinct from
    // no count.
    _c.count = -1;  // no count: at least one
    // Rows of other kinds that share this reader take the pattern alone.
    bool counted = _c.kind == CommandKind::ExpectFile;
    if (!Count(1, counted ? 2 : 1) || !RelativePath(0, "the file pattern")) {
        return false;
    }
    return _args.size() == 1 || Integer(1, "N", _c.count, 0, MAX_FRAMES);
}

bool LineParser::ReadJpeg() {
    if (!Count(4, 4) || !RelativePath(0, "the file pattern")) {
        return false;
    }
    // A JPEG's sides are 16-bit numbers.
    const struct {
        const char* what;
        int max;
    } numbers[] = {{"WIDTH", 65535}, {"HEIGHT", 65535}, {"QUALITY", 100}};
    for (size_t i = 0; i < 3; ++i) {
        int n = 0;
        if (!Integer(i + 1, numbers[i].what, n, 1, numbers[i].max)) {
            return false;
        }
        // The arguments "shot.jpg 640 480 75" leave 640, 480 and 75 in numbers.
        _c.numbers.push_back(n);
    }
    return true;
}

bool LineParser::ReadOrientation() {
    if (!Count(1, 1)) {
        return false;
    }
    if (_args[0].text == "unknown" ||
        !engine::ParseScreenOrientation(_args[0].text.c_str(), _c.orientation)) {
        return Fail("'expect orientation' takes one of " + std::string(ORIENTATION_WORDS) +
                    ", not " + Named(_args[0].text));
    }
    return true;
}

bool LineParser::ReadProperty() {
    if (!Count(3, 4) || !Object(0, true) || !Key(1)) {
        return false;
    }
    // The value has to be read before the tolerance, whose check depends on the type the value
    // turned out to have.
    if (!Value(2)) {
        return false;
    }
    if (_args.size() == 4) {
        double tolerance = 0;
        if (!Number(3, "TOLERANCE", tolerance, 0.0, MAX_TOLERANCE)) {
            return false;
        }
        // Lists and objects pass because they can hold numbers. A quoted "5" is a string, so a
        // tolerance beside it is refused.
        if (!_c.value.is_number() && !_c.value.is_array() && !_c.value.is_object()) {
            return Fail("a TOLERANCE applies to numbers; " + Named(_args[2].text) + " is not one");
        }
        _c.tolerance = tolerance;
    }
    return true;
}

bool LineParser::ReadLength() {
    return Count(3, 3) && Object(0, true) && Key(1) &&
           Integer(2, "N", _c.count, 0, std::numeric_limits<int>::max());
}

bool LineParser::ReadClip() {
    if (!Count(1, 1)) {
        return false;
    }
    _c.name = _args[0].text;
    if (_c.name.empty()) {
        return Fail("CLIP is a sound's name (its file name without the extension), not ''");
    }
    return true;
}

// [SECTION] argument checks

bool LineParser::Fail(std::string message) {
    // Returning false lets a check report and give up in one statement: return Fail(...).
    _error = std::move(message);
    return false;
}

bool LineParser::Count(size_t min, size_t max) {
    if (_args.size() >= min && _args.size() <= max) {
        return true;
    }
    // Lists the arguments of every form of the command, so three arguments to tap are answered
    // with both "NAME" and "X Y".
    return Fail("'" + _words + "' takes " + ArgumentsOf(_words) + "; found " +
                std::to_string(_args.size()) + " argument" + (_args.size() == 1 ? "" : "s"));
}

bool LineParser::Number(size_t i, const char* what, double& out, double min, double max) {
    const std::string& text = _args[i].text;
    // Quoting makes an argument text, so "5" in quotes is refused where a number is due.
    if (_args[i].quoted || !ParseDecimal(text, out)) {
        return Fail(std::string(what) + " must be a number, not " + Named(text) +
                    " (plain decimals such as 2, 0.5 or 1e3)");
    }
    std::string range = " (from " + FormatNumber(min) + " to " + FormatNumber(max) + ")";
    // Both ends belong to the range: with 0 to 3600 seconds, 0 and 3600 pass.
    if (out < min) {
        return Fail(std::string(what) + " must be at least " + FormatNumber(min) + ", not " +
                    Named(text) + range);
    }
    if (out > max) {
        return Fail(std::string(what) + " must be at most " + FormatNumber(max) + ", not " +
                    Named(text) + range);
    }
    return true;
}

bool LineParser::Integer(size_t i, const char* what, int& out, int min, int max) {
    double d = 0;
    // Unbounded on purpose, so that a number out of range gets the whole-number message below and
    // not the one from Number.
    if (!Number(i, what, d, -HUGE_VAL, HUGE_VAL)) {
        return false;
    }
    // 1e3 passes as 1000 and 2.5 is refused. The range is tested before the cast, since converting
    // a double that an int cannot hold is undefined.
    if (d != std::floor(d) || d < min || d > max) {
        return Fail(std::string(what) + " must be a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max) + ", not " + Named(_args[i].text));
    }
    out = static_cast<int>(d);
    return true;
}

bool LineParser::Numbers(size_t from, size_t to, const char* what, double limit) {
    // Reads from up to but not including to, each between -limit and limit. An empty range
    // succeeds and adds nothing.
    for (size_t i = from; i < to; ++i) {
        double d = 0;
        if (!Number(i, what, d, -limit, limit)) {
            return false;
        }
        _c.numbers.push_back(d);
    }
    return true;
}

bool LineParser::Seconds(size_t i) {
    double d = 0;
    if (!Number(i, "SECONDS", d, 0.0, MAX_SECONDS)) {
        return false;
    }
    // Appended like any other number, so its place depends on when the reader calls this: first in
    // a gesture, last in a drag or a pinch.
    _c.numbers.push_back(d);
    return true;
}

bool LineParser::Object(size_t i, bool allowSpecial) {
    _c.name = _args[i].text;
    // The special names are not objects of a scene, so they are let through before the catalogue
    // could refuse them.
    if (allowSpecial &&
        (_c.name == ScenarioParser::SCREEN_NAME || _c.name == ScenarioParser::APP_NAME ||
         _c.name == ScenarioParser::TRACKING_NAME)) {
        return true;
    }
    if (_c.name.empty()) {
        return Fail("an object name cannot be empty");
    }
    // Without a catalogue any name that is not empty is accepted.
    if (_names && !_names->HasObject(_c.name)) {
        auto nearest = NameCatalogue::Nearest(_c.name, _names->ObjectNames());
        return Fail("unknown object name " + Named(_c.name) + " (no scene builds it)" +
                    (nearest.empty() ? "" : "; nearest: " + JoinNamed(nearest)));
    }
    return true;
}

bool LineParser::SceneName(size_t i) {
    _c.name = _args[i].text;
    if (_names && !_names->HasScene(_c.name)) {
        // Lists all the scenes, where Object offers only the nearest names.
        return Fail("unknown scene " + Named(_c.name) + "; the scenes are " +
                    JoinNamed(_names->SceneNames()));
    }
    return true;
}

bool LineParser::RelativePath(size_t i, const char* what) {
    const std::string& text = _args[i].text;
    std::filesystem::path p(text);
    // Judges the text alone, without looking at the disk. A leading ~ is refused too, although
    // std::filesystem counts such a path as relative.
    if (text.empty() || p.is_absolute() || text.front() == '~') {
        return Fail(std::string(what) + " must be a relative path inside the run's folder, not " +
                    Named(text));
    }
    for (const auto& part : p) {
        // Compares whole parts, so a file named a..b passes, while a/../b is refused even though
        // it would end up inside the folder.
        if (part == "..") {
            return Fail(std::string(what) + " may not leave the run's folder ('..'), in " +
                        Named(text));
        }
    }
    // "." and "dir/" name folders: a file is written (or looked for) under its own name.
    if (p.filename().empty() || p.filename() == ".") {
        return Fail(std::string(what) + " must name a file inside the run's folder; " +
                    Named(text) + " names a folder");
    }
    _c.name = text;
    return true;
}

bool LineParser::Key(size_t i) {
    _c.key = _args[i].text;
    // Together these tests leave no empty step between dots: ".z", "z." and "a..b" are all
    // refused.
    if (_c.key.empty() || _c.key.front() == '.' || _c.key.back() == '.' ||
        _c.key.find("..") != std::string::npos) {
        return Fail("KEY is a dotted path such as transform.localEulerAngles.z, not " +
                    Named(_c.key));
    }
    return true;
}

bool LineParser::Value(size_t i) {
    const ScriptToken& t = _args[i];
    // Keeps the value as it was written, beside the parsed form.
    _c.valueText = t.text;
    // Quoting decides the type: "5" in quotes is a string, while a bare 5 is parsed into a number.
    if (t.quoted) {
        _c.value = t.text;
        return true;
    }
    if (NestingDepth(t.text) > MAX_VALUE_DEPTH) {
        return Fail("VALUE nests lists and objects more than " + std::to_string(MAX_VALUE_DEPTH) +
                    " deep; a value to expect needs far fewer");
    }
    // The last argument turns exceptions off: text that is not JSON comes back as discarded and is
    // then kept as a plain string, so a bare word needs no quotes.
    nlohmann::json parsed = nlohmann::json::parse(t.text, nullptr, false);
    _c.value = parsed.is_discarded() ? nlohmann::json(t.text) : parsed;
    return true;
}
