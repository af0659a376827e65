#include "main/runner/ScenarioRunner.h"

#include <fnmatch.h>

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/TreeDump.h"
#include "main/runner/ValueMatch.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// [SECTION] keys read from the components' inspected properties

// A UI group reports its own values and, where it knows them, the values combined down the tree.
constexpr const char* OPACITY = "opacity";
constexpr const char* INTERACTABLE = "interactable";
constexpr const char* COMBINED_OPACITY = "combinedOpacity";
constexpr const char* COMBINED_INTERACTABLE = "combinedInteractable";
// A button's own interactable flag and its listener count.
constexpr const char* BUTTON_INTERACTABLE = "buttonInteractable";
constexpr const char* LISTENERS = "listeners";
constexpr const char* TEXT = "text";
// An animation controller: its current state and its set triggers.
constexpr const char* ANIMATION_STATE = "state";
constexpr const char* ANIMATION_TRIGGERS = "triggers";

// A frame time longer than this (a stalled machine) is cut down, as a phone's engine would.
constexpr double MAX_REALTIME_FRAME = 0.25;

// A text as a script writes it, so that a message can be copied into one.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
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
    return out + "\"";
}

std::string FormatSeconds(double s) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << s;
    return out.str();
}

std::string Kinds(const engine::SceneObject& o) {
    std::string out;
    for (const auto& c : o.Components()) {
        if (!c->IsDestroyed()) {
            out += (out.empty() ? "" : ", ") + c->KindName();
        }
    }
    return out.empty() ? "none" : out;
}

// The inspected properties of the first component of `o` that reports `key`, or null.
std::optional<json> PropertiesWith(const engine::SceneObject& o, const char* key,
                                   const char* alsoKey = nullptr) {
    for (const auto& c : o.Components()) {
        if (c->IsDestroyed()) {
            continue;
        }
        json p = json::object();
        c->Inspect(p);
        if (p.contains(key) && (!alsoKey || p.contains(alsoKey))) {
            p["kind"] = c->KindName();
            return p;
        }
    }
    return std::nullopt;
}

bool IsUiGroup(const json& p) {
    return p.contains(OPACITY) && p.contains(INTERACTABLE);
}

bool AllowedAfterQuit(CommandKind k) {
    switch (k) {
        case CommandKind::Restart:
        case CommandKind::Dump:
        case CommandKind::ExpectQuit:
        case CommandKind::ExpectLog:
        case CommandKind::ExpectNoLog:
        case CommandKind::ExpectFile:
            return true;
        default:
            return false;
    }
}

}  // namespace

ScenarioRunner::ScenarioRunner(ScenarioRunSettings settings, std::ostream& out,
                               std::ostream& messages)
    : _settings(std::move(settings)), _out(out), _messages(messages) {}

ScenarioRunner::~ScenarioRunner() = default;

// [SECTION] frames

void ScenarioRunner::Launch() {
    if (_harness) {
        _harness->Restart();
    } else {
        _harness = std::make_unique<HeadlessHarness>(_settings.harness);
    }
    _harness->GetLog().SetEchoLevel(_settings.echoLevel);
    _quitLine = 0;
    _logCursor = 0;
    _logCursorLine = 0;
    _fingers.clear();
    _lastFrame = std::chrono::steady_clock::now();
    StepFrame();  // builds the first scene
}

double ScenarioRunner::NextFrameTime() {
    double frameTime = _settings.harness.frameTime;
    if (!_settings.realtime) {
        return frameTime;
    }
    auto target = _lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(frameTime));
    std::this_thread::sleep_until(target);
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - _lastFrame).count();
    _lastFrame = now;
    return std::min(dt, MAX_REALTIME_FRAME);
}

bool ScenarioRunner::StepFrame() {
    if (_quitLine) {
        return false;
    }
    double dt = NextFrameTime();
    _harness->SetFrameTime(dt);
    _harness->Step();
    ++_frames;
    _appSeconds += dt;
    if (_harness->QuitRequested()) {
        // Nothing runs after a quit; the clean quit itself comes with a restart or at the end,
        // so that a dump still shows the app as it was when it quit.
        _quitLine = _line;
    }
    return true;
}

void ScenarioRunner::StepFrames(int frames) {
    for (int i = 0; i < frames && StepFrame(); ++i) {
    }
}

void ScenarioRunner::StepSeconds(double seconds) {
    if (!_settings.realtime) {
        double frameTime = _settings.harness.frameTime;
        StepFrames(static_cast<int>(std::ceil(seconds / frameTime - 1e-9)));
        return;
    }
    double start = _appSeconds;
    while (_appSeconds - start < seconds - 1e-9 && StepFrame()) {
    }
}

// [SECTION] running a script

int ScenarioRunner::Run(const ScenarioScript& script) {
    if (!script.Ok()) {
        for (const std::string& e : script.errors) {
            _messages << e << "\n";
        }
        _messages << script.fileName << ": " << script.errors.size() << " error"
                  << (script.errors.size() == 1 ? "" : "s") << "; nothing was run\n";
        return EXIT_UNREADABLE;
    }
    _scriptName = script.fileName;
    Launch();
    int expectations = 0;
    int result = EXIT_PASSED;
    for (const ScenarioCommand& c : script.commands) {
        _line = c.line;
        _failure = {};
        bool ok = false;
        if (_quitLine && !AllowedAfterQuit(c.kind)) {
            ok = FailCommand("the app quit during line " + std::to_string(_quitLine) +
                             "; after a quit only restart, dump, expect quit, expect log, expect "
                             "no-log and expect file can follow");
        } else {
            try {
                ok = Execute(c);
            } catch (const std::exception& e) {
                // A value of an unexpected type in a component's inspected properties, say.
                ok = FailCommand(std::string("the runner could not carry this out: ") + e.what());
            }
        }
        expectations += c.IsExpectation() ? 1 : 0;
        if (!ok) {
            _messages << script.fileName << ":" << c.line << ": failed: " << c.source << "\n";
            if (_failure.expected.empty()) {
                _messages << "  " << _failure.found << "\n";
            } else {
                _messages << "  expected: " << _failure.expected << "\n"
                          << "  found:    " << _failure.found << "\n";
            }
            result = EXIT_FAILED;
            break;
        }
    }
    if (_settings.dumpAtEnd) {
        WriteDump(nullptr);
    }
    if (result == EXIT_PASSED) {
        _messages << script.fileName << ": passed (" << script.commands.size() << " commands, "
                  << expectations << " expectations, " << _frames << " frames, "
                  << FormatSeconds(_appSeconds) << " s of app time)\n";
    }
    GetEngine().Shutdown();
    return result;
}

bool ScenarioRunner::Execute(const ScenarioCommand& c) {
    switch (c.kind) {
        case CommandKind::Wait:
            StepSeconds(c.numbers[0]);
            return true;
        case CommandKind::Frames:
            StepFrames(c.count);
            return true;
        case CommandKind::Pause:
            GetEngine().SetPaused(true);
            return true;
        case CommandKind::Resume:
            GetEngine().SetPaused(false);
            return true;
        case CommandKind::Restart:
            Launch();
            return true;
        case CommandKind::Load:
            // A plain load by name, applied at the next frame boundary like every load.
            GetEngine().GetScenes().Load(c.name);
            StepFrame();
            return true;
        case CommandKind::CardShow:
        case CommandKind::CardHide: {
            bool show = c.kind == CommandKind::CardShow;
            if (show ? !_settings.devices.showCard : !_settings.devices.hideCard) {
                return FailCommand(
                    "cards need the app's tracking driver fed by the scripted or virtual "
                    "camera, which this build does not have yet");
            }
            std::string error;
            bool ok = show ? _settings.devices.showCard(*_harness, c.name, *c.pose, error)
                           : _settings.devices.hideCard(*_harness, c.name, error);
            return ok || FailCommand("card " + c.name + ": " + error);
        }
        case CommandKind::Screenshot: {
            if (!_settings.devices.screenshot) {
                return FailCommand(
                    "screenshots need the renderer, which this build does not have yet (nothing "
                    "reads the drawn screen)");
            }
            std::string error;
            fs::path file = _settings.outDir / c.name;
            return _settings.devices.screenshot(*_harness, file, error) ||
                   FailCommand("cannot write the screenshot " + file.string() + ": " + error);
        }
        case CommandKind::Dump:
            return WriteDump(&c);
        default:
            break;
    }
    if (c.IsExpectation()) {
        return ExecuteExpectation(c);
    }
    return ExecuteInput(c);
}

// [SECTION] input

bool ScenarioRunner::ExecuteInput(const ScenarioCommand& c) {
    HeadlessHarness& h = *_harness;
    const auto& n = c.numbers;
    switch (c.kind) {
        case CommandKind::TapObject:
        case CommandKind::TapPoint: {
            engine::Vector2 at;
            if (c.kind == CommandKind::TapPoint) {
                at = {static_cast<float>(n[0]), static_cast<float>(n[1])};
            } else {
                engine::SceneObject* o = FindOrFail(c.name);
                if (!o) {
                    return false;
                }
                auto* rect = o->GetComponent<engine::RectTransform>();
                if (!rect) {
                    return FailCommand(c.name +
                                       " has no rectangle transform to tap (its components: " +
                                       Kinds(*o) + "); `tap X Y` taps a point");
                }
                at = rect->ScreenRect().Center();
                NoteCover(*o, at);
            }
            h.TouchDown(0, at);
            StepFrame();
            h.TouchUp(0, at);
            StepFrame();
            return true;
        }
        case CommandKind::Drag:
        case CommandKind::Pinch: {
            bool drag = c.kind == CommandKind::Drag;
            double seconds = n[4];
            int steps = std::max(
                1, static_cast<int>(std::ceil(seconds / _settings.harness.frameTime - 1e-9)));
            auto positions = [&](double f) {
                std::vector<engine::Vector2> p;
                if (drag) {
                    p.push_back({static_cast<float>(n[0] + (n[2] - n[0]) * f),
                                 static_cast<float>(n[1] + (n[3] - n[1]) * f)});
                } else {
                    double half = (n[2] + (n[3] - n[2]) * f) / 2.0;
                    p.push_back({static_cast<float>(n[0] - half), static_cast<float>(n[1])});
                    p.push_back({static_cast<float>(n[0] + half), static_cast<float>(n[1])});
                }
                return p;
            };
            auto start = positions(0.0);
            for (size_t f = 0; f < start.size(); ++f) {
                h.TouchDown(static_cast<int>(f), start[f]);
            }
            StepFrame();
            for (int i = 1; i <= steps; ++i) {
                auto p = positions(static_cast<double>(i) / steps);
                for (size_t f = 0; f < p.size(); ++f) {
                    h.TouchMove(static_cast<int>(f), p[f]);
                }
                StepFrame();
            }
            auto end = positions(1.0);
            for (size_t f = 0; f < end.size(); ++f) {
                h.TouchUp(static_cast<int>(f), end[f]);
            }
            StepFrame();
            return true;
        }
        case CommandKind::TouchDown:
        case CommandKind::TouchMove:
        case CommandKind::TouchUp: {
            int finger = c.count;
            engine::Vector2 at;
            if (!n.empty()) {
                at = {static_cast<float>(n[0]), static_cast<float>(n[1])};
            }
            auto down = _fingers.find(finger);
            if (c.kind != CommandKind::TouchDown && down == _fingers.end()) {
                return FailCommand("finger " + std::to_string(finger) +
                                   " is not down; touch-down puts it down first");
            }
            if (c.kind == CommandKind::TouchDown) {
                if (down != _fingers.end()) {
                    return FailCommand("finger " + std::to_string(finger) +
                                       " is already down; touch-up lifts it first");
                }
                h.TouchDown(finger, at);
                _fingers[finger] = at;
            } else if (c.kind == CommandKind::TouchMove) {
                h.TouchMove(finger, at);
                _fingers[finger] = at;
            } else {
                h.TouchUp(finger, n.empty() ? down->second : at);
                _fingers.erase(finger);
            }
            StepFrame();
            return true;
        }
        case CommandKind::Back:
            h.BackDown();
            StepFrame();
            h.BackUp();
            StepFrame();
            return true;
        case CommandKind::BackDown:
            h.BackDown();
            StepFrame();
            return true;
        case CommandKind::BackUp:
            h.BackUp();
            StepFrame();
            return true;
        case CommandKind::Device:
            h.TurnDevice(c.device);
            StepFrame();
            return true;
        default:
            return FailCommand("this command is not carried out by the runner");
    }
}

// [SECTION] expectations

bool ScenarioRunner::ExecuteExpectation(const ScenarioCommand& c) {
    engine::Engine& e = GetEngine();
    switch (c.kind) {
        case CommandKind::ExpectScene: {
            std::string active = e.GetScenes().ActiveSceneName();
            if (active == c.name) {
                return true;
            }
            std::string found = "scene " + active;
            if (auto pending = e.GetScenes().Pending()) {
                found += " (a load of " + e.GetScenes().NameOf(pending->index) + " is pending)";
            }
            return Fail("scene " + c.name, found);
        }
        case CommandKind::ExpectQuit:
            if (_quitLine || _harness->QuitRequested()) {
                return true;
            }
            return Fail("the app to have quit", "it still running, " + Where());
        case CommandKind::ExpectOrientation: {
            engine::Screen& s = e.GetScreen();
            bool autoRotation = c.orientation == engine::ScreenOrientation::AutoRotation;
            engine::ScreenOrientation found =
                autoRotation ? s.RequestedOrientation() : s.Orientation();
            if (found == c.orientation) {
                return true;
            }
            return Fail(
                std::string(autoRotation ? "requested orientation " : "screen orientation ") +
                    engine::ScreenOrientationName(c.orientation),
                std::string("screen orientation ") +
                    engine::ScreenOrientationName(s.Orientation()) + ", requested " +
                    engine::ScreenOrientationName(s.RequestedOrientation()) + ", device " +
                    engine::DeviceOrientationName(s.Device()));
        }
        case CommandKind::ExpectLog:
        case CommandKind::ExpectNoLog:
            return ExpectLog(c);
        case CommandKind::ExpectFile:
            return ExpectFile(c);
        case CommandKind::ExpectProperty:
            return ExpectProperty(c);
        case CommandKind::ExpectTrigger:
        case CommandKind::ExpectState:
            return ExpectAnimation(c);
        default:
            break;
    }

    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    switch (c.kind) {
        case CommandKind::ExpectActive:
        case CommandKind::ExpectInactive: {
            bool want = c.kind == CommandKind::ExpectActive;
            if (o->ActiveInHierarchy() == want) {
                return true;
            }
            std::string found = c.name + " active";
            if (!o->ActiveInHierarchy()) {
                found = c.name + " inactive";
                if (o->ActiveSelf()) {
                    for (auto* p = o->Parent(); p; p = p->Parent()) {
                        if (!p->ActiveSelf()) {
                            found += " (its ancestor " + p->Name() + " is inactive)";
                            break;
                        }
                    }
                }
            }
            return Fail(c.name + (want ? " active" : " inactive"), found);
        }
        case CommandKind::ExpectVisible:
        case CommandKind::ExpectHidden: {
            bool want = c.kind == CommandKind::ExpectVisible;
            UiState ui = CombinedUi(*o);
            bool visible = o->ActiveInHierarchy() && ui.opacity > 1e-4;
            if (visible == want) {
                return true;
            }
            std::ostringstream found;
            if (!o->ActiveInHierarchy()) {
                found << c.name << " inactive";
            } else {
                found << c.name << " with combined opacity " << ui.opacity;
                if (!ui.why.empty()) {
                    found << " (" << ui.why << ")";
                }
            }
            return Fail(c.name + (want ? " visible (active, combined opacity above 0)"
                                       : " hidden (inactive or combined opacity 0)"),
                        found.str());
        }
        case CommandKind::ExpectInteractable:
        case CommandKind::ExpectNotInteractable: {
            bool want = c.kind == CommandKind::ExpectInteractable;
            UiState ui = CombinedUi(*o);
            std::string why = ui.why;
            bool interactable = ui.interactable && o->ActiveInHierarchy();
            if (!o->ActiveInHierarchy()) {
                why = "it is inactive";
            }
            if (auto button = PropertiesWith(*o, BUTTON_INTERACTABLE)) {
                if (!button->at(BUTTON_INTERACTABLE).get<bool>()) {
                    interactable = false;
                    why = "its button is not interactable";
                }
            }
            if (interactable == want) {
                return true;
            }
            return Fail(c.name + (want ? " interactable" : " not interactable"),
                        c.name + (interactable ? " interactable" : " not interactable") +
                            (why.empty() ? "" : " (" + why + ")"));
        }
        case CommandKind::ExpectText: {
            // The object's own text, else the first below it (a button's label).
            const engine::SceneObject* holder = nullptr;
            std::optional<json> p;
            std::vector<const engine::SceneObject*> queue{o};
            for (size_t i = 0; i < queue.size() && !p; ++i) {
                p = PropertiesWith(*queue[i], TEXT);
                holder = queue[i];
                for (const auto& child : queue[i]->Children()) {
                    if (!child->IsDestroyed()) {
                        queue.push_back(child.get());
                    }
                }
            }
            if (!p) {
                return Fail("text " + Quoted(c.key) + " on " + c.name,
                            "no text on it or below it (its components: " + Kinds(*o) + ")");
            }
            std::string text =
                p->at(TEXT).is_string() ? p->at(TEXT).get<std::string>() : p->at(TEXT).dump();
            if (text == c.key) {
                return true;
            }
            return Fail("text " + Quoted(c.key),
                        "text " + Quoted(text) + (holder == o ? "" : " on " + holder->Name()));
        }
        case CommandKind::ExpectListeners: {
            auto p = PropertiesWith(*o, LISTENERS);
            if (!p) {
                return Fail(std::to_string(c.count) + " listeners on " + c.name,
                            "no button on it (its components: " + Kinds(*o) + ")");
            }
            int found = p->at(LISTENERS).get<int>();
            if (found == c.count) {
                return true;
            }
            return Fail(std::to_string(c.count) + " listeners",
                        std::to_string(found) + " listeners");
        }
        default:
            return FailCommand("this expectation is not carried out by the runner");
    }
}

bool ScenarioRunner::ExpectLog(const ScenarioCommand& c) {
    std::vector<engine::LogEntry> entries = GetEngine().GetLog().Entries();
    std::string since = _logCursorLine
                            ? "since the expect log of line " + std::to_string(_logCursorLine)
                            : std::string("since launch");
    for (size_t i = _logCursor; i < entries.size(); ++i) {
        if (entries[i].text.find(c.name) == std::string::npos) {
            continue;
        }
        if (c.kind == CommandKind::ExpectNoLog) {
            return Fail(
                "no log line containing " + Quoted(c.name) + " " + since,
                "[" + std::string(engine::LogLevelName(entries[i].level)) + "] " + entries[i].text);
        }
        _logCursor = i + 1;
        _logCursorLine = c.line;
        return true;
    }
    if (c.kind == CommandKind::ExpectNoLog) {
        return true;
    }
    std::string found = "none";
    size_t from = std::max(_logCursor, entries.size() > 5 ? entries.size() - 5 : size_t{0});
    if (from < entries.size()) {
        found += "; the last lines:";
        for (size_t i = from; i < entries.size(); ++i) {
            found += "\n    [" + std::string(engine::LogLevelName(entries[i].level)) + "] " +
                     entries[i].text;
        }
    } else {
        found += " (no log line " + since + ")";
    }
    return Fail("a log line containing " + Quoted(c.name) + " " + since, found);
}

bool ScenarioRunner::ExpectFile(const ScenarioCommand& c) {
    const AppPaths& paths = _harness->GetOptions().paths;
    std::vector<std::string> seen;
    for (const fs::path& root : {paths.picturesDir, paths.dataDir}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) {
                continue;
            }
            std::string relative = fs::relative(it->path(), root, ec).generic_string();
            if (::fnmatch(c.name.c_str(), relative.c_str(), FNM_PATHNAME) == 0) {
                return true;
            }
            seen.push_back(relative);
        }
    }
    std::string found = seen.empty() ? "no files at all" : "only:";
    for (size_t i = 0; i < seen.size() && i < 10; ++i) {
        found += " " + seen[i];
    }
    if (seen.size() > 10) {
        found += " and " + std::to_string(seen.size() - 10) + " more";
    }
    return Fail("a file matching " + c.name + " in the pictures folder (" +
                    paths.picturesDir.string() + ") or the data folder (" + paths.dataDir.string() +
                    ")",
                found);
}

bool ScenarioRunner::ExpectProperty(const ScenarioCommand& c) {
    json subject;
    if (c.name == ScenarioParser::SCREEN_NAME) {
        subject = TreeDump::Screen(GetEngine());
    } else if (c.name == ScenarioParser::APP_NAME) {
        subject = TreeDump::App(GetEngine());
    } else {
        engine::SceneObject* o = FindOrFail(c.name);
        if (!o) {
            return false;
        }
        subject = TreeDump::Object(*o, false);
    }
    std::string error;
    const json* found = TreeDump::Lookup(subject, c.key, error);
    std::string expected = c.key + " = " + c.value.dump();
    if (!found) {
        return Fail(expected + " on " + c.name, error);
    }
    double tolerance = c.tolerance.value_or(ValueMatch::DEFAULT_TOLERANCE);
    if (ValueMatch::Matches(*found, c.value, c.valueText, tolerance,
                            ValueMatch::IsAngleKey(c.key))) {
        return true;
    }
    std::ostringstream e;
    e << expected;
    if (c.value.is_number() || c.value.is_array() || c.value.is_object()) {
        e << " (tolerance " << tolerance << (ValueMatch::IsAngleKey(c.key) ? ", as angles" : "")
          << ")";
    }
    return Fail(e.str(), c.key + " = " + TreeDump::ForPeople(*found).dump());
}

bool ScenarioRunner::ExpectAnimation(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    auto p = PropertiesWith(*o, ANIMATION_STATE, ANIMATION_TRIGGERS);
    bool trigger = c.kind == CommandKind::ExpectTrigger;
    std::string expected = trigger ? "trigger " + c.key + " set on " + c.name
                                   : c.name + " in animation state " + c.key;
    if (!p) {
        return Fail(expected,
                    c.name + " has no animation controller (its components: " + Kinds(*o) + ")");
    }
    if (!trigger) {
        const json& state = p->at(ANIMATION_STATE);
        if (state.is_string() && state.get<std::string>() == c.key) {
            return true;
        }
        return Fail(expected, "state " + state.dump());
    }
    const json& triggers = p->at(ANIMATION_TRIGGERS);
    bool set = false;
    if (triggers.is_array()) {
        for (const json& t : triggers) {
            set = set || (t.is_string() && t.get<std::string>() == c.key);
        }
    } else if (triggers.is_object() && triggers.contains(c.key)) {
        set = triggers.at(c.key).is_boolean() && triggers.at(c.key).get<bool>();
    }
    if (set) {
        return true;
    }
    return Fail(expected,
                "set triggers " + triggers.dump() + ", state " + p->at(ANIMATION_STATE).dump());
}

bool ScenarioRunner::WriteDump(const ScenarioCommand* c) {
    json dump = TreeDump::Dump(GetEngine());
    dump["line"] = c ? json(c->line) : json(nullptr);
    std::string text = TreeDump::Text(TreeDump::ForPeople(dump)) + "\n";
    if (!c || c->name.empty()) {
        _out << text;
        _out.flush();
        return true;
    }
    fs::path file = _settings.outDir / c->name;
    std::string error;
    if (!engine::WriteFileAtomic(file, text, error)) {
        return FailCommand("cannot write the dump to " + file.string() + ": " + error);
    }
    return true;
}

// [SECTION] helpers

void ScenarioRunner::NoteCover(const engine::SceneObject& target, engine::Vector2 at) {
    auto related = [](const engine::SceneObject* a, const engine::SceneObject* b) {
        for (const engine::SceneObject* p = a; p; p = p->Parent()) {
            if (p == b) {
                return true;
            }
        }
        return false;
    };
    if (!target.GetComponent<engine::Button>()) {
        return;  // only buttons are aimed at
    }
    engine::SceneObject* hit = _harness->ObjectAt(at);
    if (hit && (related(hit, &target) || related(&target, hit))) {
        return;
    }
    _messages << _scriptName << ":" << _line << ": note: a tap at the centre of " << target.Name()
              << " lands "
              << (hit ? "on " + hit->Name() + ", in front of it" : "on nothing that catches taps")
              << "\n";
}

bool ScenarioRunner::Fail(std::string expected, std::string found) {
    _failure = {std::move(expected), std::move(found)};
    return false;
}

bool ScenarioRunner::FailCommand(std::string message) {
    _failure = {"", std::move(message)};
    return false;
}

engine::SceneObject* ScenarioRunner::FindOrFail(const std::string& name) {
    engine::SceneObject* o = _harness->Find(name);
    if (!o) {
        Fail("an object " + name, "none in the loaded scenes, " + Where());
    }
    return o;
}

std::string ScenarioRunner::Where() const {
    engine::Engine& e = _harness->GetEngine();
    return "active scene " + e.GetScenes().ActiveSceneName() + " at frame " +
           std::to_string(e.GetTime().FrameCount()) + " (" + FormatSeconds(e.GetTime().Now()) +
           " s)";
}

ScenarioRunner::UiState ScenarioRunner::CombinedUi(const engine::SceneObject& object) const {
    UiState ui;
    bool opacityDone = false;
    bool interactableDone = false;
    for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (c->IsDestroyed()) {
                continue;
            }
            json p = json::object();
            c->Inspect(p);
            if (!opacityDone && p.contains(COMBINED_OPACITY)) {
                ui.opacity *= p.at(COMBINED_OPACITY).get<double>();
                opacityDone = true;
            } else if (!opacityDone && IsUiGroup(p)) {
                ui.opacity *= p.at(OPACITY).get<double>();
            }
            if (!interactableDone && p.contains(COMBINED_INTERACTABLE)) {
                ui.interactable = ui.interactable && p.at(COMBINED_INTERACTABLE).get<bool>();
                interactableDone = true;
            } else if (!interactableDone && IsUiGroup(p)) {
                ui.interactable = ui.interactable && p.at(INTERACTABLE).get<bool>();
            }
            // Name the group that hides the object or makes it inert (the nearest one).
            if (IsUiGroup(p) && ui.why.empty()) {
                if (p.at(OPACITY).get<double>() <= 1e-4) {
                    ui.why = "the UI group on " + o->Name() + " has opacity 0";
                } else if (!p.at(INTERACTABLE).get<bool>()) {
                    ui.why = "the UI group on " + o->Name() + " is not interactable";
                }
            }
        }
    }
    return ui;
}
