// The runner's expectations: each asks the engine a typed question (the active scene, an
// object's activity, its UI groups' combined state, its button, text and animation controller,
// the sounds started, the log). The file expectations are in RunnerFiles.cpp; only the
// property expectations read the tree dump.
#include <ostream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "main/runner/ScenarioParser.h"
#include "main/runner/ScenarioRunner.h"
#include "main/runner/ScriptText.h"
#include "main/runner/TreeDump.h"
#include "main/runner/ValueMatch.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Below this combined opacity an element counts as not shown.
constexpr float SHOWN_OPACITY = 1e-4f;

// The nearest UI group on `object` or above it that hides it or makes it inert, named for a
// message; empty when none does.
std::string WhyHiddenOrInert(const engine::SceneObject& object) {
    // Starts at the object itself and climbs, so the group closest to it is the one blamed. Within
    // a group opacity is tested first: one that is both transparent and inert is reported as
    // transparent.
    for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
        for (const engine::UiGroup* g : o->GetComponents<engine::UiGroup>()) {
            if (g->Opacity() <= SHOWN_OPACITY) {
                return "the UI group on " + o->Name() + " has opacity 0";
            }
            if (!g->Interactable()) {
                return "the UI group on " + o->Name() + " is not interactable";
            }
        }
    }
    return {};
}

// Gives a reason just when the object's own flag is on and an ancestor switches it off. If its own
// flag is off the text is empty, since the caller's "inactive" already says it all. The nearest
// inactive ancestor is named.
std::string InactiveBecause(const engine::SceneObject& o) {
    if (o.ActiveSelf()) {
        for (auto* p = o.Parent(); p; p = p->Parent()) {
            if (!p->ActiveSelf()) {
                return " (its ancestor " + p->Name() + " is inactive)";
            }
        }
    }
    return {};
}

// A size of 1 means that only the opening bracket has been written, so no comma goes before the
// first word. An empty list gives "[]".
std::string JoinQuoted(const std::vector<std::string>& words) {
    std::string out = "[";
    for (const std::string& w : words) {
        out += (out.size() == 1 ? "" : ", ") + ScriptQuoted(w);
    }
    return out + "]";
}

}  // namespace

// [SECTION] the app

bool ScenarioRunner::ExpectScene(const ScenarioCommand& c) {
    engine::SceneManager& scenes = GetEngine().GetScenes();
    std::string active = scenes.ActiveSceneName();
    if (active == c.name) {
        return true;
    }
    std::string found = "scene " + active;
    // A load that is still pending does not satisfy the expectation; it is mentioned so that the
    // reader can tell a script that checks too early from one that went to the wrong scene.
    if (auto pending = scenes.Pending()) {
        found += " (a load of " + scenes.NameOf(pending->index) + " is pending)";
    }
    return Fail("scene " + c.name, found);
}

bool ScenarioRunner::ExpectQuit(const ScenarioCommand&) {
    // Either sign is enough: a quit line already recorded by the runner, or a quit request the
    // harness reports now.
    if (_quitLine || _harness->QuitRequested()) {
        return true;
    }
    return Fail("the app to have quit", "it still running, " + Where());
}

bool ScenarioRunner::ExpectOrientation(const ScenarioCommand& c) {
    engine::Screen& s = GetEngine().GetScreen();
    // AutoRotation is a mode that is requested, so it is compared with the request. The other
    // values are compared with the orientation the screen has now, even if something else was
    // requested.
    bool autoRotation = c.orientation == engine::ScreenOrientation::AutoRotation;
    engine::ScreenOrientation found = autoRotation ? s.RequestedOrientation() : s.Orientation();
    if (found == c.orientation) {
        return true;
    }
    return Fail(std::string(autoRotation ? "requested orientation " : "screen orientation ") +
                    engine::ScreenOrientationName(c.orientation),
                std::string("screen orientation ") +
                    engine::ScreenOrientationName(s.Orientation()) + ", requested " +
                    engine::ScreenOrientationName(s.RequestedOrientation()) + ", device " +
                    engine::DeviceOrientationName(s.Device()));
}

// [SECTION] objects

bool ScenarioRunner::ExpectActive(const ScenarioCommand& c) {
    // FindOrFail has reported the missing object by the time it returns null, so this and the
    // other expectations just return false. It also means that "expect inactive" fails for an
    // object that does not exist instead of passing.
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    // One method serves both commands: the kind gives the wanted answer and the test compares
    // against it. The visible and interactable expectations work the same way.
    bool want = c.kind == CommandKind::ExpectActive;
    if (o->ActiveInHierarchy() == want) {
        return true;
    }
    std::string found =
        o->ActiveInHierarchy() ? c.name + " active" : c.name + " inactive" + InactiveBecause(*o);
    return Fail(c.name + (want ? " active" : " inactive"), found);
}

bool ScenarioRunner::ExpectVisible(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    bool want = c.kind == CommandKind::ExpectVisible;
    float opacity = engine::UiGroup::StateOf(*o).opacity;
    // A UI element shows only where its rectangle meets the screen.
    const auto* rect = o->GetComponent<engine::RectTransform>();
    // Stays empty for an object without a RectTransform, which then counts as on the screen and is
    // judged by activity and opacity alone.
    std::optional<engine::Rect> r;
    if (rect) {
        r = rect->ScreenRect();
    }
    const engine::Screen& screen = GetEngine().GetScreen();
    // The comparisons are strict, so touching an edge is not enough. On a screen 1080 wide, a
    // rectangle at x 1080 is off, and so is one at x -100 with width 100, because -100 + 100 is
    // not above 0. One at x -99 with the same width is on.
    bool onScreen = !r || (r->x < static_cast<float>(screen.Width()) && r->x + r->width > 0.0f &&
                           r->y < static_cast<float>(screen.Height()) && r->y + r->height > 0.0f);
    bool visible = o->ActiveInHierarchy() && opacity > SHOWN_OPACITY && onScreen;
    if (visible == want) {
        return true;
    }
    std::ostringstream found;
    // The parts of the message follow the parts of the test: inactivity first, else the opacity
    // and the group behind it. The rectangle is added for active objects that have one.
    if (!o->ActiveInHierarchy()) {
        found << c.name << " inactive" << InactiveBecause(*o);
    } else {
        found << c.name << " with combined opacity " << opacity;
        if (std::string why = WhyHiddenOrInert(*o); !why.empty()) {
            found << " (" << why << ")";
        }
    }
    if (o->ActiveInHierarchy() && r) {
        found << ", " << (onScreen ? "on the screen" : "wholly off the screen")
              << " (its rectangle [" << r->x << ", " << r->y << ", " << r->width << ", "
              << r->height << "], the screen " << ScreenSize() << ")";
    }
    return Fail(c.name + (want ? " visible (active, combined opacity above 0, on the screen)"
                               : " hidden (inactive, combined opacity 0 or off the screen)"),
                found.str());
}

bool ScenarioRunner::ExpectInteractable(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    bool want = c.kind == CommandKind::ExpectInteractable;
    // Needs both the groups above the object and its activity to allow input; an object without a
    // button can pass on these two alone.
    bool interactable = engine::UiGroup::StateOf(*o).interactable && o->ActiveInHierarchy();
    std::string why = o->ActiveInHierarchy() ? WhyHiddenOrInert(*o) : "it is inactive";
    // Checked last so that a disabled button overrides the result and replaces any reason found in
    // the groups.
    if (const auto* button = o->GetComponent<engine::Button>(); button && !button->Interactable()) {
        interactable = false;
        why = "its button is not interactable";
    }
    if (interactable == want) {
        return true;
    }
    return Fail(c.name + (want ? " interactable" : " not interactable"),
                c.name + (interactable ? " interactable" : " not interactable") +
                    (why.empty() ? "" : " (" + why + ")"));
}

bool ScenarioRunner::ExpectText(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    // The object's own text, else the first below it, nearest first (a button's label).
    const engine::TextLabel* label = nullptr;
    // Breadth-first search over a growing list. It is walked by index because push_back may move
    // the elements, which would invalidate an iterator. The search stops at the first label found,
    // so a later label with the right text does not count.
    std::vector<const engine::SceneObject*> queue{o};
    for (size_t i = 0; i < queue.size() && !label; ++i) {
        label = queue[i]->GetComponent<engine::TextLabel>();
        for (const auto& child : queue[i]->Children()) {
            // A destroyed child can still be in the list of children; skipping it leaves out its
            // whole subtree.
            if (!child->IsDestroyed()) {
                queue.push_back(child.get());
            }
        }
    }
    if (!label) {
        return Fail("text " + ScriptQuoted(c.key) + " on " + c.name,
                    "no text on it or below it (its components: " + KindsOf(*o) + ")");
    }
    if (label->Text() == c.key) {
        return true;
    }
    const engine::SceneObject& holder = label->Object();
    // The holder is named when the text came from an object below, so the message shows which
    // label was really compared.
    return Fail("text " + ScriptQuoted(c.key), "text " + ScriptQuoted(label->Text()) +
                                                   (&holder == o ? "" : " on " + holder.Name()));
}

bool ScenarioRunner::ExpectListeners(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    const auto* button = o->GetComponent<engine::Button>();
    if (!button) {
        return Fail(std::to_string(c.count) + " listeners on " + c.name,
                    "no button on it (its components: " + KindsOf(*o) + ")");
    }
    // The count must be equal, so a listener added twice by mistake is caught as well as a missing
    // one.
    size_t found = button->OnClick().ListenerCount();
    if (found == static_cast<size_t>(c.count)) {
        return true;
    }
    return Fail(std::to_string(c.count) + " listeners", std::to_string(found) + " listeners");
}

bool ScenarioRunner::ExpectAnimation(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    bool trigger = c.kind == CommandKind::ExpectTrigger;
    std::string expected = trigger ? "trigger " + c.key + " set on " + c.name
                                   : c.name + " in animation state " + c.key;
    const auto* controller = o->GetComponent<engine::AnimationController>();
    if (!controller) {
        return Fail(expected,
                    c.name + " has no animation controller (its components: " + KindsOf(*o) + ")");
    }
    std::string state = controller->CurrentStateName();
    // A trigger is asked for by name and may be one of several that are set, while a state must
    // equal the current state's name.
    if (trigger ? controller->IsTriggerSet(c.key) : state == c.key) {
        return true;
    }
    if (!trigger) {
        return Fail(expected, "state " + ScriptQuoted(state));
    }
    return Fail(expected, "set triggers " + JoinQuoted(controller->SetTriggers()) + ", state " +
                              ScriptQuoted(state));
}

// Fills `subject` with the JSON form of what the command names and looks up the key in it. The
// caller owns `subject` because the returned pointer is used after this call and must not outlive
// the data. Null means the failure has been reported.
const json* ScenarioRunner::PropertyOrFail(const ScenarioCommand& c, json& subject,
                                           const std::string& expected) {
    // The reserved names are tested before the scene is searched, so an object bearing one of them
    // cannot be reached by that name here.
    if (c.name == ScenarioParser::SCREEN_NAME) {
        subject = TreeDump::Screen(GetEngine());
    } else if (c.name == ScenarioParser::APP_NAME) {
        subject = TreeDump::App(GetEngine());
    } else if (c.name == ScenarioParser::TRACKING_NAME) {
        subject = TreeDump::Tracking(GetEngine());
    } else {
        engine::SceneObject* o = FindOrFail(c.name);
        if (!o) {
            return nullptr;
        }
        subject = TreeDump::Object(*o, false);
    }
    std::string error;
    const json* found = TreeDump::Lookup(subject, c.key, error);
    if (!found) {
        Fail(expected + " on " + c.name, error);
    }
    return found;
}

bool ScenarioRunner::ExpectProperty(const ScenarioCommand& c) {
    json subject;
    std::string expected = c.key + " = " + c.value.dump();
    const json* found = PropertyOrFail(c, subject, expected);
    if (!found) {
        return false;
    }
    // A tolerance given in the script replaces the default; the same number goes into the message
    // below.
    double tolerance = c.tolerance.value_or(ValueMatch::DEFAULT_TOLERANCE);
    if (ValueMatch::Matches(*found, c.value, c.valueText, tolerance,
                            ValueMatch::IsAngleKey(c.key))) {
        return true;
    }
    std::ostringstream e;
    e << expected;
    // The tolerance is shown for values that are numbers or may hold some; for a string or a
    // boolean it would only mislead.
    if (c.value.is_number() || c.value.is_array() || c.value.is_object()) {
        e << " (tolerance " << tolerance << (ValueMatch::IsAngleKey(c.key) ? ", as angles" : "")
          << ")";
    }
    return Fail(e.str(), c.key + " = " + TreeDump::ForPeople(*found).dump());
}

bool ScenarioRunner::ExpectLength(const ScenarioCommand& c) {
    json subject;
    std::string expected =
        c.key + " with " + std::to_string(c.count) + " element" + (c.count == 1 ? "" : "s");
    const json* found = PropertyOrFail(c, subject, expected);
    if (!found) {
        return false;
    }
    std::string shown = c.key + " = " + TreeDump::ForPeople(*found).dump();
    // The type has to be checked before the size: the JSON library gives 1 as the size of a
    // string, number or boolean and 0 for null, so such a value could otherwise pass as a list of
    // that length. An object counts its keys.
    if (!found->is_array() && !found->is_object()) {
        return Fail(expected, shown + ", which is no list or object");
    }
    if (found->size() == static_cast<size_t>(c.count)) {
        return true;
    }
    return Fail(expected, shown + " (" + std::to_string(found->size()) + ")");
}

bool ScenarioRunner::ExpectElement(const ScenarioCommand& c) {
    json subject;
    bool contains = c.kind == CommandKind::ExpectContains;
    std::string expected = c.key + (contains ? " holding " : " without ") + c.value.dump();
    const json* found = PropertyOrFail(c, subject, expected);
    if (!found) {
        return false;
    }
    std::string shown = c.key + " = " + TreeDump::ForPeople(*found).dump();
    // Fails both forms: a value that is no list does not satisfy "without" either.
    if (!found->is_array()) {
        return Fail(expected, shown + ", which is no list");
    }
    double tolerance = c.tolerance.value_or(ValueMatch::DEFAULT_TOLERANCE);
    // The first match settles both forms: it passes "holding" and fails "without". With no match
    // the outcome is reversed, so an empty list passes "without" and fails "holding".
    for (size_t i = 0; i < found->size(); ++i) {
        if (ValueMatch::Matches((*found)[i], c.value, c.valueText, tolerance,
                                ValueMatch::IsAngleKey(c.key))) {
            return contains ||
                   Fail(expected, shown + " (element " + std::to_string(i) + " matches)");
        }
    }
    return !contains || Fail(expected, shown);
}

// [SECTION] sounds and the log

bool ScenarioRunner::ExpectSound(const ScenarioCommand& c) {
    const auto* mixer = GetEngine().GetSystem<engine::AudioMixer>();
    if (!mixer) {
        // Reported as a failure of the command itself, since without a mixer neither a started
        // sound nor silence can be shown.
        return FailCommand("this build mixes no sound: the app has no audio mixer");
    }
    std::string since = _soundCursorLine
                            ? "since the expect sound of line " + std::to_string(_soundCursorLine)
                            : std::string("since launch");
    std::vector<const engine::AudioMixer::StartedSound*> started;
    for (const auto& s : mixer->StartedSounds()) {
        // The cursor is the number of the last sound an expectation matched. Given sounds 1 click,
        // 2 chime and 3 click, expecting click twice moves it to 1 and then 3; expecting chime
        // after that fails, because 2 lies behind the cursor.
        if (s.number > _soundCursor) {
            started.push_back(&s);
        }
    }
    auto describe = [&](const engine::AudioMixer::StartedSound& s) {
        return s.clip + " (on " + s.object + ", frame " + std::to_string(s.frame) + ")";
    };
    // Leaves the cursor where it is, so a later expectation still looks at the same stretch of
    // sounds.
    if (c.kind == CommandKind::ExpectNoSound) {
        if (started.empty()) {
            return true;
        }
        std::string found;
        for (const auto* s : started) {
            found += (found.empty() ? "" : ", ") + describe(*s);
        }
        return Fail("no sound started " + since, found);
    }
    for (const auto* s : started) {
        if (s->clip == c.name) {
            // Moves past this match and past any sounds with lower numbers that were skipped to
            // reach it. A failed expectation does not get here and leaves the cursor alone.
            _soundCursor = s->number;
            _soundCursorLine = c.line;
            return true;
        }
    }
    std::string found = started.empty() ? "no sound started " + since : "only ";
    for (size_t i = 0; i < started.size(); ++i) {
        found += (i ? ", " : "") + describe(*started[i]);
    }
    return Fail("a sound of " + c.name + " started " + since, found);
}

bool ScenarioRunner::ExpectVoices(const ScenarioCommand& c) {
    // The players of active objects: one on an inactive object is silent, its sounds waiting.
    std::vector<std::string> voices;
    for (const engine::AudioPlayer* player : GetEngine().FindComponents<engine::AudioPlayer>()) {
        // One player can sound several clips, so voices are counted and not players.
        for (const std::string& clip : player->Voices()) {
            voices.push_back(clip + " (on " + player->Object().Name() + ")");
        }
    }
    if (voices.size() == static_cast<size_t>(c.count)) {
        return true;
    }
    auto count = [](size_t n) { return std::to_string(n) + (n == 1 ? " voice" : " voices"); };
    std::string found = count(voices.size());
    for (size_t i = 0; i < voices.size(); ++i) {
        found += (i ? ", " : ": ") + voices[i];
    }
    return Fail(count(static_cast<size_t>(c.count)) + " sounding now", found);
}

bool ScenarioRunner::ExpectLog(const ScenarioCommand& c) {
    std::vector<engine::LogEntry> entries = GetEngine().GetLog().Entries();
    std::string since = _logCursorLine
                            ? "since the expect log of line " + std::to_string(_logCursorLine)
                            : std::string("since launch");
    // Begins after the last line matched, so one log line cannot satisfy two expectations. The
    // text is matched as a plain substring, with letter case.
    for (size_t i = _logCursor; i < entries.size(); ++i) {
        if (entries[i].text.find(c.name) == std::string::npos) {
            continue;
        }
        // For the negative form the first hit is the failure, and the cursor stays put whether it
        // passes or fails.
        if (c.kind == CommandKind::ExpectNoLog) {
            return Fail(
                "no log line containing " + ScriptQuoted(c.name) + " " + since,
                "[" + std::string(engine::LogLevelName(entries[i].level)) + "] " + entries[i].text);
        }
        // One past the match. With a match at index 4 the next search starts at 5, and lines
        // skipped before index 4 are not searched again.
        _logCursor = i + 1;
        _logCursorLine = c.line;
        return true;
    }
    if (c.kind == CommandKind::ExpectNoLog) {
        return true;
    }
    std::string found = "none";
    // Shows at most five lines, none from before the cursor. With 12 entries, a cursor of 2 gives
    // index 7 and a cursor of 9 gives 9. The size test keeps the unsigned subtraction from
    // wrapping when there are fewer than five.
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
    return Fail("a log line containing " + ScriptQuoted(c.name) + " " + since, found);
}
