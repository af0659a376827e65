#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Screen.h"

// What one line of a scenario script asks for. docs/scenarios.md describes each command;
// CommandTable.h holds each one's words, arguments and handlers.
enum class CommandKind {
    // time
    Wait,
    Frames,
    TimeScale,
    Clock,
    AmPm,
    // touch
    TapObject,
    TapPoint,
    TapTogether,
    Drag,
    Pinch,
    Gesture,
    TouchDown,
    TouchMove,
    TouchUp,
    // keys and device
    Back,
    BackDown,
    BackUp,
    Device,
    Pause,
    Resume,
    Restart,
    Kill,
    Load,
    // calls
    Call,
    // cards
    CardShow,
    CardHide,
    // output
    Screenshot,
    Dump,
    // expectations
    ExpectScene,
    ExpectActive,
    ExpectInactive,
    ExpectVisible,
    ExpectHidden,
    ExpectInteractable,
    ExpectNotInteractable,
    ExpectText,
    ExpectListeners,
    ExpectLog,
    ExpectNoLog,
    ExpectFile,
    ExpectNoFile,
    ExpectJpeg,
    ExpectReplaced,
    ExpectOrientation,
    ExpectTrigger,
    ExpectState,
    ExpectProperty,
    ExpectLength,
    ExpectContains,
    ExpectLacks,
    ExpectQuit,
    ExpectSound,
    ExpectNoSound,
    ExpectVoices,
};

// A card's pose as a script gives it: position in metres in camera space (-z in front of the
// camera) and turns in degrees.
struct CardPose {
    float x = 0.0f, y = 0.0f, z = -0.3f;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
};

// One parsed line. Only the fields its kind uses are set.
struct ScenarioCommand {
    CommandKind kind = CommandKind::Frames;
    int line = 0;        // 1-based line number in the script
    std::string source;  // the line as written, without its comment and outer blanks

    std::string name;                // object, scene, card, file name or glob; log text
    std::vector<std::string> names;  // tap-together: the objects, one finger each
    std::string key;                 // expected text, trigger, state or property key
    nlohmann::json value;            // expect property: the expected value
    std::string valueText;           // ... and that value as written
    std::optional<double> tolerance;
    std::vector<double> numbers;  // seconds, coordinates, distances
    int count = 0;                // frames, listeners, finger index
    std::optional<CardPose> pose;
    std::chrono::sys_seconds clock{};  // clock: the local date and time it is set to
    engine::DeviceOrientation device = engine::DeviceOrientation::Portrait;
    engine::ScreenOrientation orientation = engine::ScreenOrientation::Portrait;

    bool IsExpectation() const;
};

// A runner option that a script's own header gives ("# options: --screen 720x1280").
struct ScriptOption {
    int line = 0;
    std::string text;  // the words after "# options:", as written
};

// A parsed script: its commands in order, or the errors that keep it from running.
struct ScenarioScript {
    std::string fileName;  // as shown in messages
    std::vector<ScenarioCommand> commands;
    std::vector<ScriptOption> options;  // the header's "# options:" lines
    std::vector<std::string> errors;    // "file:line: ..." each
    // The line at which reading stopped because there were too many errors; 0 when the whole
    // script was read.
    int stoppedAtLine = 0;

    bool Ok() const { return errors.empty(); }
};
