#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/harness/HeadlessHarness.h"
#include "main/runner/CommandTable.h"
#include "main/runner/ScenarioCommand.h"

// What the runner hands to parts of the platform that are optional in a build: the camera that
// shows cards and the renderer that reads the drawn screen. An empty hook makes its commands fail
// with a message saying what the build lacks.
struct ScenarioDevices {
    // Shows a card at a pose, or moves it there; false with `error` set when it cannot.
    std::function<bool(HeadlessHarness&, const std::string& card, const CardPose& pose,
                       std::string& error)>
        showCard;
    std::function<bool(HeadlessHarness&, const std::string& card, std::string& error)> hideCard;
    // Writes the drawn screen as a PNG file.
    std::function<bool(HeadlessHarness&, const std::filesystem::path& file, std::string& error)>
        screenshot;
};

struct ScenarioRunSettings {
    HeadlessHarness::Options harness;  // the run's folders, screen and frame time
    bool realtime = false;             // frame times follow the wall clock
    std::filesystem::path outDir = ".";
    bool dumpAtEnd = false;
    engine::LogLevel echoLevel = engine::LogLevel::Warning;  // log lines echoed to stderr
    ScenarioDevices devices;
};

// Runs a parsed scenario against the whole app, headless: launches it (and runs its first frame,
// which builds the splash), carries out the commands in order and stops at the first failure.
// Tree dumps go to `out`, results and failures to `messages`.
class ScenarioRunner {
public:
    static constexpr int EXIT_PASSED = 0;
    static constexpr int EXIT_FAILED = 1;
    static constexpr int EXIT_UNREADABLE = 2;  // also: bad options, folders that cannot be made

    ScenarioRunner(ScenarioRunSettings settings, std::ostream& out, std::ostream& messages);
    ~ScenarioRunner();

    // EXIT_PASSED when every command was carried out and every expectation held, EXIT_FAILED
    // otherwise (the message names the line, what was expected and what was found).
    // EXIT_UNREADABLE for a script with errors (nothing is run).
    int Run(const ScenarioScript& script);

    HeadlessHarness& Harness() { return *_harness; }
    uint64_t FramesRun() const { return _frames; }

private:
    friend std::span<const CommandForm> Commands();

    struct Failure {
        std::string expected;  // empty for a command that could not be carried out
        std::string found;
    };

    // [SECTION] frames (ScenarioRunner.cpp)
    // The first launch, or a new one: after a clean quit, or after the app was killed.
    enum class Relaunch { Clean, Killed };
    void Launch(Relaunch how = Relaunch::Clean);
    // Gives the app the phone's clock and locale the script set (kept across launches).
    void ApplyClock();
    bool StepFrame();
    void StepFrames(int frames);
    void StepSeconds(double seconds);
    double NextFrameTime();

    // [SECTION] input (RunnerInput.cpp): time, touches, keys, the device, scenes, cards
    bool Wait(const ScenarioCommand& c);
    bool Frames(const ScenarioCommand& c);
    bool SetTimeScale(const ScenarioCommand& c);
    bool SetClock(const ScenarioCommand& c);  // clock, am-pm
    bool TapObject(const ScenarioCommand& c);
    bool TapTogether(const ScenarioCommand& c);
    // Fingers 0, 1, ... down at the centres of the objects in one frame, up in the next.
    bool TapObjects(const std::vector<std::string>& names);
    bool TapPoint(const ScenarioCommand& c);
    bool Gesture(const ScenarioCommand& c);  // drag, pinch, gesture
    // False, with the line failed, when one of the fingers is down already (touch-down).
    bool FingersFree(const std::vector<int>& fingers);
    bool Touch(const ScenarioCommand& c);  // touch-down, touch-move, touch-up
    bool Back(const ScenarioCommand& c);
    bool BackKey(const ScenarioCommand& c);  // back-down, back-up
    bool Device(const ScenarioCommand& c);
    bool Pause(const ScenarioCommand& c);    // pause, resume
    bool Restart(const ScenarioCommand& c);  // restart, kill
    bool Load(const ScenarioCommand& c);
    bool Card(const ScenarioCommand& c);  // card show, card hide
    bool Call(const ScenarioCommand& c);

    // [SECTION] expectations (RunnerExpectations.cpp)
    bool ExpectScene(const ScenarioCommand& c);
    bool ExpectActive(const ScenarioCommand& c);   // active, inactive
    bool ExpectVisible(const ScenarioCommand& c);  // visible, hidden
    bool ExpectInteractable(const ScenarioCommand& c);
    bool ExpectText(const ScenarioCommand& c);
    bool ExpectListeners(const ScenarioCommand& c);
    bool ExpectLog(const ScenarioCommand& c);  // log, no-log
    // [SECTION] files (RunnerFiles.cpp)
    bool ExpectFile(const ScenarioCommand& c);  // file, no-file
    bool ExpectJpeg(const ScenarioCommand& c);
    bool ExpectReplaced(const ScenarioCommand& c);
    bool ExpectOrientation(const ScenarioCommand& c);
    bool ExpectAnimation(const ScenarioCommand& c);  // trigger, state
    bool ExpectProperty(const ScenarioCommand& c);
    bool ExpectLength(const ScenarioCommand& c);
    bool ExpectElement(const ScenarioCommand& c);  // contains, lacks
    bool ExpectQuit(const ScenarioCommand& c);
    bool ExpectSound(const ScenarioCommand& c);  // sound, no-sound
    bool ExpectVoices(const ScenarioCommand& c);

    // A file found in the Pictures or the data folder: its path and its path relative to that
    // folder (what a pattern matches).
    struct FoundFile {
        std::filesystem::path path;
        std::string relative;
    };
    // Which file was at a path when a file expectation looked: device and inode (an atomic save
    // puts a new file in place), size, modification time and a hash of the contents.
    struct FileSighting {
        uint64_t device = 0, inode = 0;
        uintmax_t size = 0;
        int64_t modified = 0;
        uint64_t hash = 0;
        int line = 0;  // of the expectation that saw it
    };
    // The plain files matching `pattern`; `others` gets the relative paths of the rest.
    std::vector<FoundFile> MatchingFiles(const std::string& pattern,
                                         std::vector<std::string>& others);
    std::string FoldersLookedIn() const;
    FileSighting Sight(const std::filesystem::path& file) const;
    void Remember(const std::vector<FoundFile>& files);

    // [SECTION] output (RunnerOutput.cpp)
    bool Screenshot(const ScenarioCommand& c);
    bool Dump(const ScenarioCommand& c);
    bool WriteDump(const ScenarioCommand* c);

    // [SECTION] helpers (ScenarioRunner.cpp)
    // The dump of the command's NAME (an object, @screen, @app, @tracking) into `subject`, and
    // the value at its KEY in it; null, with the line failed (expecting `expected`), when the
    // object or the key is not there.
    const nlohmann::json* PropertyOrFail(const ScenarioCommand& c, nlohmann::json& subject,
                                         const std::string& expected);
    bool Fail(std::string expected, std::string found);
    bool FailCommand(std::string message);
    engine::SceneObject* FindOrFail(const std::string& name);
    std::string Where() const;
    // Whether a point is on the screen as it is now (its size follows the orientation); when it
    // is not, the line fails with a sentence naming the point, `what` it is and the screen.
    bool OnScreenOrFail(engine::Vector2 point, const std::string& what);
    // "1080x1920" (the screen now).
    std::string ScreenSize();
    // The kinds of an object's components, for messages: "RectTransform, TextLabel".
    static std::string KindsOf(const engine::SceneObject& o);
    engine::Engine& GetEngine() { return _harness->GetEngine(); }

    ScenarioRunSettings _settings;
    std::ostream& _out;
    std::ostream& _messages;
    std::unique_ptr<HeadlessHarness> _harness;
    Failure _failure;
    std::string _scriptName;
    int _line = 0;
    int _quitLine = 0;  // line during which the app quit; 0 while it runs
    size_t _logCursor = 0;
    int _logCursorLine = 0;
    uint64_t _soundCursor = 0;  // the number of the last started sound an expect sound matched
    int _soundCursorLine = 0;
    uint64_t _frames = 0;
    double _appSeconds = 0.0;
    std::map<int, engine::Vector2> _fingers;  // fingers down, by index
    // The files the file expectations saw, by path, for `expect replaced`; kept across restarts
    // (the files are).
    std::map<std::string, FileSighting> _seenFiles;
    std::chrono::steady_clock::time_point _lastFrame;
    // The phone's clock the script set: the local time it showed at `_clockSetAt` seconds of
    // app time; it runs on with the frames. Unset: the machine's own clock.
    std::optional<std::chrono::sys_seconds> _clock;
    double _clockSetAt = 0.0;
    std::optional<std::pair<std::string, std::string>> _dayPeriods;  // AM, PM
};
