#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "main/harness/HeadlessHarness.h"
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
    static constexpr int EXIT_UNREADABLE = 2;

    ScenarioRunner(ScenarioRunSettings settings, std::ostream& out, std::ostream& messages);
    ~ScenarioRunner();

    // EXIT_PASSED when every command was carried out and every expectation held, EXIT_FAILED
    // otherwise (the message names the line, what was expected and what was found).
    // EXIT_UNREADABLE for a script with errors (nothing is run).
    int Run(const ScenarioScript& script);

    HeadlessHarness& Harness() { return *_harness; }
    uint64_t FramesRun() const { return _frames; }

private:
    struct Failure {
        std::string expected;  // empty for a command that could not be carried out
        std::string found;
    };
    struct UiState {
        double opacity = 1.0;
        bool interactable = true;
        std::string why;  // which object hides it or makes it inert
    };

    // [SECTION] frames
    void Launch();
    bool StepFrame();
    void StepFrames(int frames);
    void StepSeconds(double seconds);
    double NextFrameTime();

    // [SECTION] commands
    bool Execute(const ScenarioCommand& c);
    bool ExecuteInput(const ScenarioCommand& c);
    bool ExecuteExpectation(const ScenarioCommand& c);
    bool ExpectLog(const ScenarioCommand& c);
    bool ExpectFile(const ScenarioCommand& c);
    bool ExpectProperty(const ScenarioCommand& c);
    bool ExpectAnimation(const ScenarioCommand& c);
    bool WriteDump(const ScenarioCommand* c);

    // [SECTION] helpers
    bool Fail(std::string expected, std::string found);
    bool FailCommand(std::string message);
    engine::SceneObject* FindOrFail(const std::string& name);
    // Says when a tap aimed at `target` would land on something else (a panel in front of it).
    void NoteCover(const engine::SceneObject& target, engine::Vector2 at);
    UiState CombinedUi(const engine::SceneObject& object) const;
    std::string Where() const;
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
    uint64_t _frames = 0;
    double _appSeconds = 0.0;
    std::map<int, engine::Vector2> _fingers;  // fingers down, by index
    std::chrono::steady_clock::time_point _lastFrame;
};
