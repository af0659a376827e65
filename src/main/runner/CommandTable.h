#pragma once

#include <span>
#include <string>
#include <string_view>

#include "main/runner/ScenarioCommand.h"

class LineParser;
class ScenarioRunner;

// The sections of docs/scenarios.md that list the commands.
enum class CommandGroup { Time, Touch, KeysAndDevice, Calls, Cards, Output, Expectations };

// One command of the scenario language: how it is written, how its arguments are read, how it
// is carried out and whether it may follow a quit. Commands with the same words and several
// forms (`tap NAME`, `tap X Y`) have one row a form; the first row's reader chooses the form.
// The parser, the runner, the usage texts and the documentation check all read this table:
// a new command is one row here plus its reader and its handler.
struct CommandForm {
    const char* words;  // "tap", "expect text"
    CommandKind kind;
    const char* args;  // the argument words of its usage: "X0 Y0 X1 Y1 SECONDS"
    CommandGroup group;
    bool afterQuit;              // may run after the app quit
    bool (LineParser::*read)();  // checks the arguments and fills the command
    bool (ScenarioRunner::*run)(const ScenarioCommand&);  // false: the line failed
};

// Every row, in the order the documentation lists them.
std::span<const CommandForm> Commands();
// The row of a form.
const CommandForm& CommandOf(CommandKind kind);
// The first row written with these words; null for none.
const CommandForm* FindCommand(std::string_view words);
// "wait SECONDS", "expect property NAME KEY VALUE [TOLERANCE]".
std::string UsageOf(const CommandForm& form);
// The arguments of every form of the command written with `words`: "NAME, or X Y" for tap.
std::string ArgumentsOf(std::string_view words);
// The commands that may follow a quit, for messages: "restart, dump, ... and expect file".
std::string CommandsAfterQuit();
