/*
 * Keeps the scenario commands in one table and answers every question about them from it: which
 * row belongs to some words or to a kind, how a command is written, which ones work after the app
 * has quit and which are expectations. A row ties the words to a kind, the argument text, a group,
 * the after-quit flag, the LineParser method that reads the arguments and the ScenarioRunner
 * method that carries the command out. Words may stand in several rows, but a kind belongs in one,
 * because CommandOf stops at the first match. The order of the rows is also the order in the texts
 * built from them.
 */
#include "main/runner/CommandTable.h"

#include <stdexcept>

#include "main/runner/LineParser.h"
#include "main/runner/ScenarioRunner.h"

namespace {

// The argument text of `device`, stored in its row for usage and error messages; the arguments
// themselves are read by the row's reader, ReadDevice.
constexpr const char* DEVICE_ARGS =
    "portrait|portrait-upside-down|landscape-left|landscape-right|face-up|face-down";
// Not the same list as DEVICE_ARGS: it adds auto-rotation and leaves out face-up and face-down.
// `expect orientation` uses it.
constexpr const char* ORIENTATION_ARGS =
    "portrait|portrait-upside-down|landscape-left|landscape-right|auto-rotation";

}  // namespace

// The table is a static built on the first call, so the span, and the row pointers and references
// the functions below hand out, stay valid until the program ends.
std::span<const CommandForm> Commands() {
    using K = CommandKind;
    using G = CommandGroup;
    using P = LineParser;
    using R = ScenarioRunner;
    // Names for the after-quit column, so that a row does not show a bare true or false. RUNNING
    // marks a command that needs the app to be still running.
    constexpr bool AFTER_QUIT = true;
    constexpr bool RUNNING = false;
    // Rows may share a reader or a runner method: pause and resume both go to Pause, and expect
    // active and expect inactive both to ExpectActive, so the kind is what tells such commands
    // apart. `tap` and `card` have two rows each with the same words and reader, one row for each
    // form of the arguments: `tap NAME` is TapObject and `tap X Y` is TapPoint. Keep rows with the
    // same words next to each other, as CommandsAfterQuit relies on it. A command without
    // arguments has "" and not a null pointer, because the functions below read the first
    // character.
    static const CommandForm table[] = {
        {"wait", K::Wait, "SECONDS", G::Time, RUNNING, &P::ReadSeconds, &R::Wait},
        {"frames", K::Frames, "N", G::Time, RUNNING, &P::ReadFrames, &R::Frames},
        {"time-scale", K::TimeScale, "SCALE", G::Time, RUNNING, &P::ReadTimeScale,
         &R::SetTimeScale},
        {"clock", K::Clock, "YYYY-MM-DD HH:MM:SS", G::Time, AFTER_QUIT, &P::ReadClock,
         &R::SetClock},
        {"am-pm", K::AmPm, "AM PM", G::Time, AFTER_QUIT, &P::ReadAmPm, &R::SetClock},
        {"tap", K::TapObject, "NAME", G::Touch, RUNNING, &P::ReadTap, &R::TapObject},
        {"tap", K::TapPoint, "X Y", G::Touch, RUNNING, &P::ReadTap, &R::TapPoint},
        {"tap-together", K::TapTogether, "NAME NAME [NAME...]", G::Touch, RUNNING,
         &P::ReadTapTogether, &R::TapTogether},
        {"drag", K::Drag, "X0 Y0 X1 Y1 SECONDS", G::Touch, RUNNING, &P::ReadDrag, &R::Gesture},
        {"pinch", K::Pinch, "CX CY D0 D1 SECONDS", G::Touch, RUNNING, &P::ReadPinch, &R::Gesture},
        {"gesture", K::Gesture, "SECONDS FINGER X0 Y0 X1 Y1 [FINGER X0 Y0 X1 Y1...]", G::Touch,
         RUNNING, &P::ReadGesture, &R::Gesture},
        {"touch-down", K::TouchDown, "FINGER X Y", G::Touch, RUNNING, &P::ReadTouch, &R::Touch},
        {"touch-move", K::TouchMove, "FINGER X Y", G::Touch, RUNNING, &P::ReadTouch, &R::Touch},
        {"touch-up", K::TouchUp, "FINGER [X Y]", G::Touch, RUNNING, &P::ReadTouchUp, &R::Touch},
        {"back", K::Back, "", G::KeysAndDevice, RUNNING, &P::ReadNothing, &R::Back},
        {"back-down", K::BackDown, "", G::KeysAndDevice, RUNNING, &P::ReadNothing, &R::BackKey},
        {"back-up", K::BackUp, "", G::KeysAndDevice, RUNNING, &P::ReadNothing, &R::BackKey},
        {"device", K::Device, DEVICE_ARGS, G::KeysAndDevice, RUNNING, &P::ReadDevice, &R::Device},
        {"pause", K::Pause, "", G::KeysAndDevice, RUNNING, &P::ReadNothing, &R::Pause},
        {"resume", K::Resume, "", G::KeysAndDevice, RUNNING, &P::ReadNothing, &R::Pause},
        {"restart", K::Restart, "", G::KeysAndDevice, AFTER_QUIT, &P::ReadNothing, &R::Restart},
        {"kill", K::Kill, "", G::KeysAndDevice, AFTER_QUIT, &P::ReadNothing, &R::Restart},
        {"load", K::Load, "SCENE", G::KeysAndDevice, RUNNING, &P::ReadScene, &R::Load},
        {"call", K::Call, "NAME OPERATION [VALUE]", G::Calls, RUNNING, &P::ReadCall, &R::Call},
        {"card", K::CardShow, "NAME show [X Y Z [YAW PITCH ROLL]]", G::Cards, RUNNING, &P::ReadCard,
         &R::Card},
        {"card", K::CardHide, "NAME hide", G::Cards, RUNNING, &P::ReadCard, &R::Card},
        {"screenshot", K::Screenshot, "FILE.png", G::Output, RUNNING, &P::ReadScreenshot,
         &R::Screenshot},
        {"dump", K::Dump, "[FILE]", G::Output, AFTER_QUIT, &P::ReadDump, &R::Dump},
        {"expect scene", K::ExpectScene, "SCENE", G::Expectations, RUNNING, &P::ReadScene,
         &R::ExpectScene},
        {"expect active", K::ExpectActive, "NAME", G::Expectations, RUNNING, &P::ReadObject,
         &R::ExpectActive},
        {"expect inactive", K::ExpectInactive, "NAME", G::Expectations, RUNNING, &P::ReadObject,
         &R::ExpectActive},
        {"expect visible", K::ExpectVisible, "NAME", G::Expectations, RUNNING, &P::ReadObject,
         &R::ExpectVisible},
        {"expect hidden", K::ExpectHidden, "NAME", G::Expectations, RUNNING, &P::ReadObject,
         &R::ExpectVisible},
        {"expect interactable", K::ExpectInteractable, "NAME", G::Expectations, RUNNING,
         &P::ReadObject, &R::ExpectInteractable},
        {"expect not-interactable", K::ExpectNotInteractable, "NAME", G::Expectations, RUNNING,
         &P::ReadObject, &R::ExpectInteractable},
        {"expect text", K::ExpectText, "NAME \"TEXT\"", G::Expectations, RUNNING,
         &P::ReadObjectAndText, &R::ExpectText},
        {"expect listeners", K::ExpectListeners, "NAME N", G::Expectations, RUNNING,
         &P::ReadListeners, &R::ExpectListeners},
        {"expect log", K::ExpectLog, "\"TEXT\"", G::Expectations, AFTER_QUIT, &P::ReadLogText,
         &R::ExpectLog},
        {"expect no-log", K::ExpectNoLog, "\"TEXT\"", G::Expectations, AFTER_QUIT, &P::ReadLogText,
         &R::ExpectLog},
        {"expect file", K::ExpectFile, "GLOB [N]", G::Expectations, AFTER_QUIT, &P::ReadFilePattern,
         &R::ExpectFile},
        {"expect no-file", K::ExpectNoFile, "GLOB", G::Expectations, AFTER_QUIT,
         &P::ReadFilePattern, &R::ExpectFile},
        {"expect jpeg", K::ExpectJpeg, "GLOB WIDTH HEIGHT QUALITY", G::Expectations, AFTER_QUIT,
         &P::ReadJpeg, &R::ExpectJpeg},
        {"expect replaced", K::ExpectReplaced, "GLOB", G::Expectations, AFTER_QUIT,
         &P::ReadFilePattern, &R::ExpectReplaced},
        {"expect orientation", K::ExpectOrientation, ORIENTATION_ARGS, G::Expectations, RUNNING,
         &P::ReadOrientation, &R::ExpectOrientation},
        {"expect trigger", K::ExpectTrigger, "NAME TRIGGER", G::Expectations, RUNNING,
         &P::ReadObjectAndText, &R::ExpectAnimation},
        {"expect state", K::ExpectState, "NAME STATE", G::Expectations, RUNNING,
         &P::ReadObjectAndText, &R::ExpectAnimation},
        {"expect property", K::ExpectProperty, "NAME KEY VALUE [TOLERANCE]", G::Expectations,
         RUNNING, &P::ReadProperty, &R::ExpectProperty},
        {"expect length", K::ExpectLength, "NAME KEY N", G::Expectations, RUNNING, &P::ReadLength,
         &R::ExpectLength},
        {"expect contains", K::ExpectContains, "NAME KEY VALUE [TOLERANCE]", G::Expectations,
         RUNNING, &P::ReadProperty, &R::ExpectElement},
        {"expect lacks", K::ExpectLacks, "NAME KEY VALUE [TOLERANCE]", G::Expectations, RUNNING,
         &P::ReadProperty, &R::ExpectElement},
        {"expect sound", K::ExpectSound, "CLIP", G::Expectations, AFTER_QUIT, &P::ReadClip,
         &R::ExpectSound},
        {"expect no-sound", K::ExpectNoSound, "", G::Expectations, AFTER_QUIT, &P::ReadNothing,
         &R::ExpectSound},
        {"expect voices", K::ExpectVoices, "N", G::Expectations, RUNNING, &P::ReadCount,
         &R::ExpectVoices},
        {"expect quit", K::ExpectQuit, "", G::Expectations, AFTER_QUIT, &P::ReadNothing,
         &R::ExpectQuit},
    };
    // The span takes its length from the array, so a new row needs no count changed.
    return table;
}

// Searches the rows one by one and hands out a reference into the table. A kind is chosen by code
// and not typed by a scenario's writer, which is why a failed search is a logic_error and not a
// message about the scenario.
const CommandForm& CommandOf(CommandKind kind) {
    for (const CommandForm& s : Commands()) {
        if (s.kind == kind) {
            return s;
        }
    }
    // A kind added to the enum without a row still compiles and ends up here the first time it is
    // looked up.
    throw std::logic_error("a command kind without a row in the command table");
}

// Compares the whole text, so `expect` alone, other capitals or two blanks in `expect scene` find
// nothing and give null. For words with several rows the first one is returned: `tap` gives the
// TapObject row even when the line holds a point, so the kind found here is not the final word on
// which form was written.
const CommandForm* FindCommand(std::string_view words) {
    for (const CommandForm& s : Commands()) {
        if (words == s.words) {
            return &s;
        }
    }
    return nullptr;
}

std::string UsageOf(const CommandForm& form) {
    std::string usage = form.words;
    // Without this test a command that takes no arguments would end in a blank: `wait` gives "wait
    // SECONDS", `back` just "back".
    if (*form.args) {
        usage += std::string(" ") + form.args;
    }
    return usage;
}

// Joins the argument forms of all rows with these words: `tap` gives "NAME, or X Y", `back` gives
// "no arguments", and unknown words give an empty string.
std::string ArgumentsOf(std::string_view words) {
    std::string out;
    for (const CommandForm& s : Commands()) {
        if (words == s.words) {
            std::string args = *s.args ? s.args : "no arguments";
            // The separator goes in front of each form but the first, which is told by `out` being
            // empty. That works because a row without arguments adds "no arguments" and not an
            // empty text.
            out += (out.empty() ? "" : ", or ") + args;
        }
    }
    return out;
}

std::string CommandsAfterQuit() {
    std::vector<std::string> words;
    for (const CommandForm& s : Commands()) {
        // Looks only at the last words collected, so a command with several forms is listed once
        // as long as its rows are neighbours.
        if (s.afterQuit && (words.empty() || words.back() != s.words)) {
            words.emplace_back(s.words);
        }
    }
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        // The first entry is tested before the last, so a single command gets no separator. Two
        // are joined as "a and b", three as "a, b and c"; with this table the text starts "clock,
        // am-pm, restart" and ends "expect no-sound and expect quit".
        out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    }
    return out;
}

// Goes by the row's group and not by the word "expect", so the group column alone decides whether
// a command counts as an expectation. A kind without a row throws, as in CommandOf.
bool ScenarioCommand::IsExpectation() const {
    return CommandOf(kind).group == CommandGroup::Expectations;
}
