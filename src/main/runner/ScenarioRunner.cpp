/*
 * Carries out a parsed script against the app inside a HeadlessHarness and reports the outcome.
 * Run launches the app, looks up the form of each command and calls the member function it names;
 * the first false result ends the script. StepFrame advances the app by one frame, adds its length
 * to `_appSeconds` and notes in `_quitLine` when the app asked to quit. A failing command leaves
 * its reason in `_failure` through Fail or FailCommand, and Run prints it. `_harness` is empty
 * until Launch, so the helpers that read the engine work only after it.
 */
#include "main/runner/ScenarioRunner.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/SceneObject.h"
#include "main/runner/ScriptText.h"

namespace {

// A frame time longer than this (a stalled machine) is cut down, as a phone's engine would.
constexpr double MAX_REALTIME_FRAME = 0.25;

}  // namespace

// Launches nothing yet. Both streams are held by reference and must outlive the runner.
ScenarioRunner::ScenarioRunner(ScenarioRunSettings settings, std::ostream& out,
                               std::ostream& messages)
    : _settings(std::move(settings)), _out(out), _messages(messages) {}

// Members are destroyed in reverse order of declaration, so without the explicit reset
// `_appSeconds` would end before the harness whose clock reads it.
ScenarioRunner::~ScenarioRunner() {
    // The app goes first: its clock reads this runner's time.
    _harness.reset();
}

// [SECTION] frames

void ScenarioRunner::Launch(Relaunch how) {
    // `how` matters only once a harness exists; the first call creates one whatever it says.
    if (_harness && how == Relaunch::Killed) {
        _harness->KillAndLaunch();
    } else if (_harness) {
        _harness->Restart();
    } else {
        _harness = std::make_unique<HeadlessHarness>(_settings.harness);
    }
    _harness->GetLog().SetEchoLevel(_settings.echoLevel);
    // StepFrame refuses to run while this is set, so it must be cleared before the first frame
    // below. `_frames` and `_appSeconds` are left alone: the totals and the script's clock run on
    // across launches.
    _quitLine = 0;
    _logCursor = 0;
    _logCursorLine = 0;
    _soundCursor = 0;  // a new engine counts its sounds afresh
    _soundCursorLine = 0;
    _fingers.clear();
    // Keeps the time the launch itself took out of the first realtime frame.
    _lastFrame = std::chrono::steady_clock::now();
    // Comes before the first frame so that the first scene already sees the script's clock.
    ApplyClock();
    StepFrame();  // builds the first scene
}

void ScenarioRunner::ApplyClock() {
    engine::Application& app = GetEngine().GetApplication();
    if (_clock) {
        // `base` and `setAt` are copied, so a newly set clock needs another ApplyClock, while
        // `_appSeconds` is read afresh on each call. Set to 09:00:00 at 12.5 s, the clock shows
        // 09:00:01 at 14.4 s, as 1.9 is floored to 1. The 1e-9 makes up for summed frame times
        // that land a hair below a whole second.
        app.SetClock([this, base = *_clock, setAt = _clockSetAt] {
            // Whole seconds of app time since the clock was set, as a phone's clock ticks.
            auto now = base + std::chrono::seconds(
                                  static_cast<long long>(std::floor(_appSeconds - setAt + 1e-9)));
            // Splitting at the day lets the date roll over: two seconds after 23:59:59 it is
            // 00:00:01 on the next day.
            auto day = std::chrono::floor<std::chrono::days>(now);
            std::chrono::year_month_day date(day);
            std::chrono::hh_mm_ss time(now - day);
            return engine::LocalDateTime{static_cast<int>(date.year()),
                                         static_cast<int>(static_cast<unsigned>(date.month())),
                                         static_cast<int>(static_cast<unsigned>(date.day())),
                                         static_cast<int>(time.hours().count()),
                                         static_cast<int>(time.minutes().count()),
                                         static_cast<int>(time.seconds().count())};
        });
    }
    if (_dayPeriods) {
        app.SetDayPeriodDesignators(_dayPeriods->first, _dayPeriods->second);
    }
}

double ScenarioRunner::NextFrameTime() {
    double frameTime = _settings.harness.frameTime;
    // Without realtime there is no sleep and every frame has the same length.
    if (!_settings.realtime) {
        return frameTime;
    }
    auto target = _lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(frameTime));
    // Returns at once when the target has passed; `dt` then comes out longer than `frameTime`.
    std::this_thread::sleep_until(target);
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - _lastFrame).count();
    // Set to the actual time and not to `target`, so lateness is not carried over. After a stall
    // of 2 s the app gets 0.25 s and the other 1.75 s are dropped.
    _lastFrame = now;
    return std::min(dt, MAX_REALTIME_FRAME);
}

bool ScenarioRunner::StepFrame() {
    // False means that no frame ran. The frame in which the app quits still returns true; the next
    // call is the first to return false.
    if (_quitLine) {
        return false;
    }
    double dt = NextFrameTime();
    _harness->SetFrameTime(dt);
    _harness->Step();
    ++_frames;
    // Added after the step, so a clock read during a frame gives the time at which that frame
    // began.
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
        // Rounds up to whole frames: at 60 frames a second 0.51 s is 30.6, so 31 frames. The 1e-9
        // keeps 0.5 s at 30 should the division come out just above it.
        StepFrames(static_cast<int>(std::ceil(seconds / frameTime - 1e-9)));
        return;
    }
    // Realtime frames vary in length, so the time is summed until it reaches `seconds`. A quit
    // ends the wait early.
    double start = _appSeconds;
    while (_appSeconds - start < seconds - 1e-9 && StepFrame()) {
    }
}

// [SECTION] running a script

int ScenarioRunner::Run(const ScenarioScript& script) {
    // Returns before Launch, so after an unreadable script there is no harness.
    if (!script.Ok()) {
        for (const std::string& e : script.errors) {
            _messages << e << "\n";
        }
        _messages << script.fileName << ": " << script.errors.size() << " error"
                  << (script.errors.size() == 1 ? "" : "s");
        if (script.stoppedAtLine) {
            _messages << ", reading stopped after line " << script.stoppedAtLine;
        }
        _messages << "; nothing was run\n";
        return EXIT_UNREADABLE;
    }
    _scriptName = script.fileName;
    Launch();
    int expectations = 0;
    int result = EXIT_PASSED;
    for (const ScenarioCommand& c : script.commands) {
        // Must be set before the command runs, because StepFrame copies it to `_quitLine` when the
        // app quits.
        _line = c.line;
        _failure = {};
        bool ok = false;
        const CommandForm& form = CommandOf(c.kind);
        // Only forms marked `afterQuit` may run once the app has quit; another command fails here
        // without being called.
        if (_quitLine && !form.afterQuit) {
            ok = FailCommand("the app quit during line " + std::to_string(_quitLine) +
                             "; after a quit only " + CommandsAfterQuit() + " can follow");
        } else {
            try {
                ok = (this->*(form.run))(c);
            } catch (const std::exception& e) {
                // A value of an unexpected type in a component's inspected properties, say.
                ok = FailCommand(std::string("the runner could not carry this out: ") + e.what());
            }
        }
        expectations += c.IsExpectation() ? 1 : 0;
        if (!ok) {
            _messages << script.fileName << ":" << c.line << ": failed: " << c.source << "\n";
            // An empty `expected` marks a failure from FailCommand, which has a single sentence to
            // show.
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
    // Runs after a failure too, and before Shutdown, so that the dump shows the app as the last
    // command left it. With no command given, it goes to `_out`.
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

// [SECTION] helpers

bool ScenarioRunner::Fail(std::string expected, std::string found) {
    // Returns false so that a command can end with `return Fail(...)`.
    _failure = {std::move(expected), std::move(found)};
    return false;
}

bool ScenarioRunner::FailCommand(std::string message) {
    _failure = {"", std::move(message)};
    return false;
}

// On null the failure is already recorded, so the caller need only return false.
engine::SceneObject* ScenarioRunner::FindOrFail(const std::string& name) {
    engine::SceneObject* o = _harness->Find(name);
    if (!o) {
        Fail("an object " + name, "none in the loaded scenes, " + Where());
    }
    return o;
}

std::string ScenarioRunner::Where() const {
    // Frame and time come from the engine, not from `_frames` and `_appSeconds`, which count over
    // all launches.
    engine::Engine& e = _harness->GetEngine();
    return "active scene " + e.GetScenes().ActiveSceneName() + " at frame " +
           std::to_string(e.GetTime().FrameCount()) + " (" + FormatSeconds(e.GetTime().Now()) +
           " s)";
}

std::string ScenarioRunner::KindsOf(const engine::SceneObject& o) {
    std::string out;
    for (const auto& c : o.Components()) {
        // A destroyed component can still be in the list and is left out of the message.
        if (!c->IsDestroyed()) {
            out += (out.empty() ? "" : ", ") + c->KindName();
        }
    }
    return out.empty() ? "none" : out;
}

std::string ScenarioRunner::ScreenSize() {
    const engine::Screen& s = GetEngine().GetScreen();
    return std::to_string(s.Width()) + "x" + std::to_string(s.Height());
}

bool ScenarioRunner::OnScreenOrFail(engine::Vector2 p, const std::string& what) {
    const engine::Screen& s = GetEngine().GetScreen();
    // The far edges are outside: at a width of 1080, x = 1079.5 passes and x = 1080 fails. A NaN
    // coordinate fails these comparisons too.
    if (p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(s.Width()) &&
        p.y < static_cast<float>(s.Height())) {
        return true;
    }
    std::ostringstream m;
    m << what << " (" << p.x << ", " << p.y << ") is off the screen, which is " << ScreenSize()
      << " pixels now: a finger touches only points on it";
    return FailCommand(m.str());
}
