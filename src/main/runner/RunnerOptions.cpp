/*
 * Turns command-line words into RunnerOptions, and a script's header lines into words of the same
 * form. ParseRunnerOptions reads the words once from left to right and then checks which options
 * may stand together. ScriptHeaderArgs lets through a short list of options and moves their
 * folders and camera files into a copy of the script's data folder; its result is a flat list in
 * the form that ParseRunnerOptions reads. Both return nothing on failure and put a sentence in
 * error, so a caller must test the result before using it.
 */
#include "main/runner/RunnerOptions.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "main/runner/ScenarioParser.h"
#include "main/runner/ScriptText.h"
#include "tracking/CameraSourceFactory.h"

namespace {

// The limits also stand as plain numbers in the usage text and in the --screen error, so a change
// here has to be made there too.
constexpr int MIN_SCREEN = 160;
constexpr int MAX_SCREEN = 8192;

// Whole pixels: digits only.
bool ParsePixels(const std::string& text, int& out) {
    // Five digits at most keep std::stoi within an int (99999 at the largest), so it cannot throw.
    // Signs, spaces and fractions fail the digit test.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoi(text);
    return true;
}

// Splits at the first x: "1080x1920" gives 1080 and 1920, while "1080x19x20" fails because its
// second part holds an x. The outputs are written only on success, so a refused size leaves the
// defaults in place.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    int width = 0;
    int height = 0;
    if (x == std::string::npos || !ParsePixels(text.substr(0, x), width) ||
        !ParsePixels(text.substr(x + 1), height) || width < MIN_SCREEN || height < MIN_SCREEN ||
        width > MAX_SCREEN || height > MAX_SCREEN) {
        return false;
    }
    w = width;
    h = height;
    return true;
}

}  // namespace

std::string RunnerUsage() {
    // The ranges and defaults below are literal text, not built from the constants, and have to be
    // kept in step with the checks in ParseRunnerOptions.
    return R"(Usage: morvanta [OPTIONS]
       morvanta --headless --script FILE [OPTIONS]

Morvanta Dino AR: two animated dinosaurs on printed cards, through the camera.

Options:
  --headless            run without a window (offscreen); needs --script or --seconds
  --script FILE         with --headless: run a scenario (see docs/scenarios.md) and exit with
                        0 when it passed, 1 when it failed, 2 when it cannot be read; its
                        "# options:" lines give options too (the command line's win)
  --realtime            with --headless: frames follow the wall clock (default: a fixed frame
                        time, as fast as possible)
  --fps N               frames per second of scripted or headless time, 1 to 1000 (default 60)
  --seconds N           with --headless: stop after N seconds of app time (above 0, at most
                        86400)
  --camera SOURCE       camera: a folder of images, a video file, /dev/videoN, webcam:N, virtual
                        or scripted (default: a webcam if one opens, else the virtual camera;
                        with --script: scripted)
  --tracking MODE       how the real tracker runs: thread (it reads the camera and tracks on a
                        thread of its own; each frame shows its newest result) or frames (frame
                        by frame on the app's thread: the same frames give the same states)
                        (default: thread in the window, frames with --headless; --script
                        takes only frames)
  --screen WxH          the phone's screen in pixels, portrait, 160 to 8192 each (default
                        1080x1920)
  --data-dir DIR        the app's data folder (default $XDG_DATA_HOME/morvanta; with --script
                        a fresh temporary folder)
  --config-dir DIR      the preferences folder (default $XDG_CONFIG_HOME/morvanta; with
                        --script a fresh temporary folder)
  --pictures-dir DIR    the gallery's Pictures folder (default the XDG Pictures folder; with
                        --script a fresh temporary folder)
  --out DIR             where a scenario writes its screenshots and dump files (default: the
                        current folder)
  --dump-tree           with --script: print the loaded scenes' objects as JSON at the end
  --verbose             echo every log line to stderr (default: warnings and errors)
  --version             print the version and exit
  --help                print this help and exit
)";
}

// When an option is repeated the last one wins, since each simply overwrites its field. --help and
// --version only set a flag and parsing goes on, so a wrong option after them is still an error.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    RunnerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read that word as an option. The word is
        // taken as it stands, even when it begins with dashes. The name a still refers to the
        // option afterwards, which the error messages rely on.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value (see --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--dump-tree") {
            o.dumpTree = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--script") {
            if (!value(o.script)) {
                return std::nullopt;
            }
        } else if (a == "--camera") {
            // Checked by the camera-source factory, which knows every form and what this build
            // opens; an empty SOURCE is refused like any other that names nothing.
            tracking::CameraSpec parsed;
            // The check is for the error alone: the parsed form is dropped and the options keep
            // the text. The value is fetched first, so a missing one keeps its own message and the
            // factory is not asked.
            if (!value(o.camera) ||
                !tracking::CameraSourceFactory::ForThisBuild().Check(o.camera, parsed, error)) {
                return std::nullopt;
            }
        } else if (a == "--tracking") {
            if (!value(v)) {
                return std::nullopt;
            }
            if (v == "thread") {
                o.tracking = TrackingMode::Thread;
            } else if (v == "frames") {
                o.tracking = TrackingMode::Frames;
            } else {
                error =
                    "option --tracking takes thread (the camera read and tracked on a thread of "
                    "its own) or frames (frame by frame on the app's thread), not " +
                    Named(v);
                return std::nullopt;
            }
        } else if (a == "--out") {
            if (!value(o.outDir)) {
                return std::nullopt;
            }
        } else if (a == "--fps" || a == "--seconds") {
            double d = 0;
            if (!value(v)) {
                return std::nullopt;
            }
            bool fps = a == "--fps";
            // Both ends of the --fps range are allowed, but --seconds must be above 0, because the
            // checks after the loop read a value above 0 as "--seconds was given".
            if (!ParseDecimal(v, d) ||
                !(fps ? d >= MIN_FPS && d <= MAX_FPS : d > 0 && d <= MAX_SECONDS)) {
                error = "option " + a + " takes a decimal number " +
                        (fps ? "from 1 to 1000 (frames a second)"
                             : "of seconds above 0 and at most 86400 (a day)") +
                        ", not " + Named(v);
                return std::nullopt;
            }
            (fps ? o.fps : o.seconds) = d;
        } else if (a == "--screen") {
            if (!value(v)) {
                return std::nullopt;
            }
            if (!ParseSize(v, o.screenWidth, o.screenHeight)) {
                error =
                    "option --screen takes WIDTHxHEIGHT in whole pixels from 160 to 8192 each "
                    "(e.g. 1080x1920), not " +
                    Named(v);
                return std::nullopt;
            }
        } else if (a == "--data-dir" || a == "--config-dir" || a == "--pictures-dir") {
            if (!value(v)) {
                return std::nullopt;
            }
            (a == "--data-dir"     ? o.paths.dataDir
             : a == "--config-dir" ? o.paths.configDir
                                   : o.paths.picturesDir) = v;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    // The combinations are checked after the loop, so the order of the options does not matter:
    // --script may come before --headless.
    if (!o.script.empty() && !o.headless) {
        error = "--script runs only with --headless";
        return std::nullopt;
    }
    if (o.seconds > 0 && !o.script.empty()) {
        error = "--seconds does not apply to --script: a scenario runs until its last line";
        return std::nullopt;
    }
    if (o.tracking == TrackingMode::Thread && !o.script.empty()) {
        error =
            "--tracking thread does not apply to --script: a scenario is tracked frame by frame, "
            "so that every run of it sees the same frames";
        return std::nullopt;
    }
    if (o.dumpTree && o.script.empty()) {
        error = "--dump-tree works only with --script";
        return std::nullopt;
    }
    // Help and version requests are let through, since they need no run that shows or ends:
    // "--headless --help" is accepted.
    if (o.headless && o.script.empty() && o.seconds <= 0 && !o.help && !o.version) {
        error =
            "--headless needs --script FILE (a scenario to run) or --seconds N (how long to run): "
            "with neither, nothing would show and nothing would end the run";
        return std::nullopt;
    }
    return o;
}

// Serves both as the test for a header's options and as the list printed when one is refused.
// ScriptHeaderArgs expects a value after each entry except --realtime and treats names ending in
// "-dir" as folders, so a new entry has to fit those rules or get a case there.
const std::vector<std::string>& ScriptHeaderOptions() {
    static const std::vector<std::string> options = {"--screen",      "--fps",      "--realtime",
                                                     "--camera",      "--data-dir", "--config-dir",
                                                     "--pictures-dir"};
    return options;
}

// Looks for the word in the raw text, before the lines are split or checked, so a line that
// ScriptHeaderArgs would refuse can also give true. An empty header gives false.
bool HeaderUsesData(const std::vector<ScriptOption>& header) {
    return std::any_of(header.begin(), header.end(), [](const ScriptOption& o) {
        return o.text.find(SCRIPT_DATA_WORD) != std::string::npos;
    });
}

namespace {

// Whether `value` is @DATA@ or a relative path below it without "..": `rest` is then that path
// (empty for @DATA@ itself). "@DATA@//etc" is not: its rest is an absolute path, which would
// replace the copy when joined to it.
bool UnderData(const std::string& value, std::filesystem::path& rest) {
    const std::string data = SCRIPT_DATA_WORD;
    rest.clear();
    if (value == data) {
        return true;
    }
    // The slash is part of the test, so "@DATA@x" does not pass as something below the folder.
    if (!value.starts_with(data + "/")) {
        return false;
    }
    rest = value.substr(data.size() + 1);
    // "@DATA@/" with nothing after it is refused here; the folder itself is written without the
    // slash. After a false result rest may still hold the refused path, so callers use it only on
    // true.
    if (rest.empty() || !rest.is_relative()) {
        return false;
    }
    // Compares whole path parts, so a file named "a..b" passes. "a/../b" is refused even though it
    // would end up inside the folder.
    for (const auto& part : rest) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Works on the text alone and asks nothing of the disk, so the path need not exist. With the copy
// at /tmp/c, "./cards//a" becomes /tmp/c/cards/a.
std::string InCopy(const std::filesystem::path& dataCopy, const std::filesystem::path& rest) {
    return (dataCopy / rest).lexically_normal().string();
}

// A header's camera source with @DATA@ replaced by the copy; nothing, with `why`, for a camera a
// script may not choose: only the scripted camera, the virtual one drawing the shipped cards, or a
// source (and its calibration file) inside the copy of the data folder, so that a script never
// points the app at a user's files or devices.
std::optional<std::string> HeaderCamera(const std::string& value,
                                        const std::filesystem::path& dataCopy, std::string& why) {
    const std::string data = SCRIPT_DATA_WORD;
    // A source is a base, then optionally ? and parameters separated by commas. Without a ? the
    // substr below takes the whole value as the base.
    const size_t q = value.find('?');
    const std::string base = value.substr(0, q);
    std::vector<std::string> parameters;  // "key=value", as written
    if (q != std::string::npos) {
        std::stringstream query(value.substr(q + 1));
        for (std::string item; std::getline(query, item, ',');) {
            parameters.push_back(item);
        }
    }
    auto keyOf = [](const std::string& item) { return item.substr(0, item.find('=')); };
    // A parameter without = gives an empty value, which UnderData refuses; a bare "calibration"
    // therefore fails below and does not pass unchecked.
    auto valueOf = [](const std::string& item) {
        size_t eq = item.find('=');
        return eq == std::string::npos ? std::string() : item.substr(eq + 1);
    };
    // Built up front because the two refusals of the source itself share it; a parameter refused
    // further down gets a message that names its key.
    const std::string rule =
        "in a script's header, --camera is scripted, virtual (without "
        "assets=) or a source under " +
        data + " (a fresh copy of the folder data beside the script), not " + Named(value) +
        ": a script never points the app at a user's files or devices "
        "(give other cameras on the command line)";
    // These two are returned as written, so the data word is refused in their parameters: nothing
    // on this path would replace it with the copy.
    if (base == "scripted" || base == "virtual") {
        for (const std::string& item : parameters) {
            if (keyOf(item) == "assets" || item.find(data) != std::string::npos) {
                why = rule;
                return std::nullopt;
            }
        }
        return value;
    }
    std::filesystem::path rest;
    // Device and webcam forms such as /dev/video0 or webcam:0 stop here, since they do not begin
    // with the data word.
    if (!UnderData(base, rest)) {
        why = rule;
        return std::nullopt;
    }
    std::string out = InCopy(dataCopy, rest);
    // Rebuilds the parameters in their order. With the copy at /tmp/c,
    // "@DATA@/walk?k=1,calibration=@DATA@/cam" becomes "/tmp/c/walk?k=1,calibration=/tmp/c/cam".
    for (size_t i = 0; i < parameters.size(); ++i) {
        std::string item = parameters[i];
        const std::string key = keyOf(item);
        // A calibration names a file, so it is checked even without the data word. Other
        // parameters are checked when they contain the word and are otherwise copied unchanged.
        if (key == "calibration" || item.find(data) != std::string::npos) {
            std::filesystem::path file;
            if (!UnderData(valueOf(item), file)) {
                why = "in a script's header, --camera " + Named(value) + " takes a " + key +
                      "= file under " + data + " too, not " + Named(valueOf(item));
                return std::nullopt;
            }
            item = key + "=" + InCopy(dataCopy, file);
        }
        // The first parameter follows a ? and the others a comma, matching the split above.
        out += (i == 0 ? "?" : ",") + item;
    }
    return out;
}

}  // namespace

// Lines are handled in order and their words joined into one list, so a later line overrides an
// earlier one once the list is parsed. The first problem ends the work and no partial list is
// returned. The error starts with the header line's number, as in "3: option --fps needs a value".
std::optional<std::vector<std::string>> ScriptHeaderArgs(const std::vector<ScriptOption>& header,
                                                         const std::filesystem::path& dataCopy,
                                                         std::string& error) {
    const std::vector<std::string>& allowed = ScriptHeaderOptions();
    const std::string data = SCRIPT_DATA_WORD;
    std::vector<std::string> args;
    for (const ScriptOption& line : header) {
        auto fail = [&](const std::string& sentence) {
            error = std::to_string(line.line) + ": " + sentence;
            return std::nullopt;
        };
        std::vector<ScenarioParser::Token> words;
        std::string tokenError;
        if (!ScenarioParser::Tokenize(line.text, words, tokenError)) {
            return fail("in the header's options, " + tokenError);
        }
        // With the copy at /tmp/c, "--fps 30 --data-dir @DATA@/save" gives the words --fps, 30,
        // --data-dir and /tmp/c/save.
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& option = words[i].text;
            if (std::find(allowed.begin(), allowed.end(), option) == allowed.end()) {
                std::string list;
                for (const std::string& a : allowed) {
                    list += (list.empty() ? "" : ", ") + a;
                }
                return fail("a script's header may give only " + list + "; not '" + option +
                            "' (give it on the command line)");
            }
            args.push_back(option);
            // The one allowed option without a value; going on to read one would swallow the
            // option after it.
            if (option == "--realtime") {
                continue;
            }
            if (i + 1 >= words.size()) {
                return fail("option " + option + " needs a value");
            }
            // A copy, because the branches below replace it with a path inside the data copy,
            // while option still refers to its own word in the list.
            std::string value = words[++i].text;
            // The suffix covers the data, config and pictures folders with one rule.
            if (option.ends_with("-dir")) {
                std::filesystem::path rest;
                if (!UnderData(value, rest)) {
                    return fail("in a script's header, " + option + " names a folder under " +
                                data + " (a fresh copy of the folder data beside the script), " +
                                "not '" + value + "'");
                }
                value = InCopy(dataCopy, rest);
            } else if (option == "--camera") {
                std::string why;
                std::optional<std::string> camera = HeaderCamera(value, dataCopy, why);
                if (!camera) {
                    return fail(why);
                }
                // What remains is --screen and --fps. Their form and range are not checked here:
                // "--fps fast" goes into the list and is refused when ParseRunnerOptions reads it.
                value = *camera;
            } else if (value.find(data) != std::string::npos) {
                return fail(data + " stands for a folder; " + option + " takes none");
            }
            args.push_back(value);
        }
    }
    return args;
}
