#pragma once

#include <span>
#include <string>
#include <vector>

#include "main/runner/CommandTable.h"
#include "main/runner/NameCatalogue.h"
#include "main/runner/ScenarioCommand.h"

// One word of a script line.
struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// Reads the words of one script line into a command: finds the command's row in the command
// table and lets its reader check the arguments. Names are checked against `names` when given.
class LineParser {
public:
    // Screen coordinates and finger distances, in pixels, lie within this of 0.
    static constexpr double MAX_COORDINATE = 100000.0;

    LineParser(const NameCatalogue* names, ScenarioCommand& command, std::string& error)
        : _names(names), _c(command), _error(error) {}

    // False with the error set to a sentence naming what is wrong.
    bool Parse(const std::vector<ScriptToken>& tokens);

private:
    friend std::span<const CommandForm> Commands();

    // [SECTION] readers (one per shape of arguments; the command table names them)
    bool ReadSeconds();
    bool ReadFrames();
    bool ReadCount();
    bool ReadTimeScale();
    bool ReadClock();
    bool ReadAmPm();
    bool ReadTap();
    bool ReadTapTogether();
    bool ReadGesture();
    bool ReadDrag();
    bool ReadPinch();
    bool ReadTouch();
    bool ReadTouchUp();
    bool ReadNothing();
    bool ReadDevice();
    bool ReadCall();
    bool ReadCard();
    bool ReadScreenshot();
    bool ReadDump();
    bool ReadScene();
    bool ReadObject();
    bool ReadObjectAndText();
    bool ReadListeners();
    bool ReadLogText();
    bool ReadFilePattern();
    bool ReadJpeg();
    bool ReadOrientation();
    bool ReadProperty();
    bool ReadLength();
    bool ReadClip();

    // [SECTION] argument checks
    bool Fail(std::string message);
    bool Count(size_t min, size_t max);
    // A decimal number from `min` to `max`.
    bool Number(size_t i, const char* what, double& out, double min, double max);
    bool Integer(size_t i, const char* what, int& out, int min, int max);
    // Decimal numbers from -limit to limit (screen coordinates by default).
    bool Numbers(size_t from, size_t to, const char* what, double limit = MAX_COORDINATE);
    bool Seconds(size_t i);
    bool Object(size_t i, bool allowSpecial = false);
    bool SceneName(size_t i);
    // A file name under one of the run's folders: relative, inside it.
    bool RelativePath(size_t i, const char* what);
    bool Value(size_t i);
    bool Key(size_t i);

    const NameCatalogue* _names;
    ScenarioCommand& _c;
    std::string& _error;
    std::string _words;
    std::vector<ScriptToken> _args;
};
