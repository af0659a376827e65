// The runner's input commands: time, touches, keys, the device, scenes and cards.
#include <cmath>
#include <ostream>

#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "main/runner/ScenarioRunner.h"

namespace {

engine::Vector2 Point(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Walks from a up through its parents and answers true when it meets b, so an object is related to
// itself and a null a gives false. The walk goes one way: a button's label is related to the
// button, but the button is not related to its label. TapObjects therefore asks in both
// directions.
bool Related(const engine::SceneObject* a, const engine::SceneObject* b) {
    for (const engine::SceneObject* p = a; p; p = p->Parent()) {
        if (p == b) {
            return true;
        }
    }
    return false;
}

}  // namespace

// [SECTION] time

bool ScenarioRunner::Wait(const ScenarioCommand& c) {
    StepSeconds(c.numbers[0]);
    return true;
}

bool ScenarioRunner::Frames(const ScenarioCommand& c) {
    StepFrames(c.count);
    return true;
}

bool ScenarioRunner::SetTimeScale(const ScenarioCommand& c) {
    GetEngine().GetTime().SetTimeScale(static_cast<float>(c.numbers[0]));
    return true;
}

bool ScenarioRunner::SetClock(const ScenarioCommand& c) {
    // Either kind stores its own part and leaves the other as it was. ApplyClock has to come after
    // the store, since it takes no arguments and works from the runner's state.
    if (c.kind == CommandKind::Clock) {
        _clock = c.clock;
        _clockSetAt = _appSeconds;
    } else {
        _dayPeriods = std::pair(c.name, c.key);
    }
    ApplyClock();
    return true;
}

// [SECTION] touches

bool ScenarioRunner::TapObject(const ScenarioCommand& c) {
    return TapObjects({c.name});
}

bool ScenarioRunner::TapTogether(const ScenarioCommand& c) {
    return TapObjects(c.names);
}

// Taps the named objects together in two frames, one with the fingers down and one with them up;
// names[i] gets finger i. Failures found before the first TouchDown return at once, after clearing
// the aims. From then on a failure is kept in ok and the function runs to its end, so that the
// fingers are lifted again.
bool ScenarioRunner::TapObjects(const std::vector<std::string>& names) {
    HeadlessHarness& h = *_harness;
    std::vector<int> fingers;
    for (size_t i = 0; i < names.size(); ++i) {
        fingers.push_back(static_cast<int>(i));
    }
    // Comes before an aim is set, so this return has nothing to clear.
    if (!FingersFree(fingers)) {
        return false;
    }
    auto clearAims = [&] {
        for (int f : fingers) {
            h.ClearAim(f);
        }
    };
    // Each finger is aimed at its object's rectangle in each frame it touches, so a moving
    // control is hit where it is when the UI hit-tests the touch.
    std::vector<engine::SceneObject*> objects;
    std::vector<engine::Vector2> at;
    for (size_t i = 0; i < names.size(); ++i) {
        engine::SceneObject* o = FindOrFail(names[i]);
        if (!o) {
            clearAims();
            return false;
        }
        auto* rect = o->GetComponent<engine::RectTransform>();
        if (!rect) {
            clearAims();
            return FailCommand(names[i] + " has no rectangle transform to tap (its components: " +
                               KindsOf(*o) + "); `tap X Y` taps a point");
        }
        objects.push_back(o);
        at.push_back(h.AimAt(fingers[i], *rect));
        if (!OnScreenOrFail(at[i], "the centre of " + names[i])) {
            clearAims();
            return false;
        }
    }
    // The fingers go down in one loop with a single step after it, so the UI sees them land in the
    // same frame. A step inside the loop would turn the tap into a sequence of touches.
    for (size_t i = 0; i < names.size(); ++i) {
        h.TouchDown(fingers[i], at[i]);
    }
    StepFrame();
    bool ok = true;
    for (size_t i = 0; i < names.size(); ++i) {
        // The frame may have moved the object, so the point is read again; without an aimed point
        // the earlier one stays. This runs even after a failure, because the release below uses
        // at[i].
        at[i] = h.AimedPoint(fingers[i]).value_or(at[i]);
        // Testing ok first means that one command reports just its first point off the screen.
        ok = ok && OnScreenOrFail(
                       at[i], "the centre of " + names[i] + ", moved as the finger touched it,");
        if (ok && objects[i]->GetComponent<engine::Button>()) {
            // Says when the tap lands on something else (a panel in front of it).
            engine::SceneObject* hit = h.ObjectAt(at[i]);
            // A hit on a child of the button, such as its label, or on an object that contains it
            // counts as reaching it. A hit elsewhere, for example on a sibling panel, gives a note
            // and leaves the result alone.
            if (!hit || !(Related(hit, objects[i]) || Related(objects[i], hit))) {
                _messages << _scriptName << ":" << _line << ": note: a tap at the centre of "
                          << objects[i]->Name() << " lands "
                          << (hit ? "on " + hit->Name() + ", in front of it"
                                  : "on nothing that catches taps")
                          << "\n";
            }
        }
    }
    // Also reached when ok is false: returning earlier would leave the fingers down for the
    // commands that follow.
    for (size_t i = 0; i < names.size(); ++i) {
        h.TouchUp(fingers[i], at[i]);
    }
    StepFrame();
    clearAims();
    return ok;
}

// _fingers holds the fingers that touch-down commands left on the screen. Taps and gestures lift
// their own fingers before they end, so they check this map but do not enter themselves in it.
bool ScenarioRunner::FingersFree(const std::vector<int>& fingers) {
    for (int f : fingers) {
        if (_fingers.count(f)) {
            return FailCommand("finger " + std::to_string(f) +
                               " is down already (touch-down); touch-up lifts it first");
        }
    }
    return true;
}

bool ScenarioRunner::TapPoint(const ScenarioCommand& c) {
    engine::Vector2 at = Point(c.numbers[0], c.numbers[1]);
    if (!FingersFree({0}) || !OnScreenOrFail(at, "the point")) {
        return false;
    }
    _harness->TouchDown(0, at);
    StepFrame();
    _harness->TouchUp(0, at);
    StepFrame();
    return true;
}

// Turns a drag, a pinch or a free gesture into straight finger paths and plays them together: a
// frame for the touch, one for each step, and one for the release. The finger and screen checks
// come before the first TouchDown, so a refused gesture touches nothing.
bool ScenarioRunner::Gesture(const ScenarioCommand& c) {
    HeadlessHarness& h = *_harness;
    const auto& n = c.numbers;
    // Each finger's straight path, from its start to its end.
    struct Path {
        int finger;
        engine::Vector2 start, end;
    };
    std::vector<Path> paths;
    double seconds = 0;
    if (c.kind == CommandKind::Drag) {
        paths.push_back({0, Point(n[0], n[1]), Point(n[2], n[3])});
        seconds = n[4];
    } else if (c.kind == CommandKind::Pinch) {
        // On a horizontal line through the centre, from D0 apart to D1 apart.
        paths.push_back({0, Point(n[0] - n[2] / 2, n[1]), Point(n[0] - n[3] / 2, n[1])});
        // With the centre at 540, 960 and the distances 200 and 600, finger 0 goes from x 440 to
        // 240 and finger 1 from 640 to 840, both at y 960.
        paths.push_back({1, Point(n[0] + n[2] / 2, n[1]), Point(n[0] + n[3] / 2, n[1])});
        seconds = n[4];
    } else {
        seconds = n[0];
        // After the seconds come five numbers a finger: its id, start and end. Eleven numbers give
        // groups at i = 1 and i = 6; an incomplete group at the end is not read.
        for (size_t i = 1; i + 4 < n.size(); i += 5) {
            paths.push_back(
                {static_cast<int>(n[i]), Point(n[i + 1], n[i + 2]), Point(n[i + 3], n[i + 4])});
        }
    }
    // One step a frame; a drag and a pinch move in at least one, a gesture of 0 s in none (its
    // fingers go down in one frame and up in the next).
    int steps = static_cast<int>(std::ceil(seconds / _settings.harness.frameTime - 1e-9));
    // The 1e-9 taken off above absorbs rounding: a quotient of 30.0000000001 still gives 30 steps,
    // not 31. A drag of 0 seconds gives 0 steps and is raised to 1 here.
    if (c.kind != CommandKind::Gesture) {
        steps = std::max(1, steps);
    }
    std::vector<int> fingers;
    for (const Path& p : paths) {
        fingers.push_back(p.finger);
    }
    if (!FingersFree(fingers)) {
        return false;
    }
    // The fingers move in straight lines, so they stay on the screen when they start and end
    // on it.
    for (const Path& p : paths) {
        std::string finger = "finger " + std::to_string(p.finger);
        if (!OnScreenOrFail(p.start, finger + "'s start") ||
            !OnScreenOrFail(p.end, finger + "'s end")) {
            return false;
        }
    }
    for (const Path& p : paths) {
        h.TouchDown(p.finger, p.start);
    }
    StepFrame();
    // Counting from 1 makes the last fraction exactly 1, so the fingers reach their ends before
    // the release. Four steps give 0.25, 0.5, 0.75 and 1.
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        for (const Path& p : paths) {
            h.TouchMove(p.finger, p.start + (p.end - p.start) * f);
        }
        StepFrame();
    }
    for (const Path& p : paths) {
        h.TouchUp(p.finger, p.end);
    }
    StepFrame();
    return true;
}

// Carries one finger's state from command to command: touch-down enters its point in _fingers,
// touch-move updates it and touch-up removes it. The checks come first, so a refused command
// changes neither the map nor the harness.
bool ScenarioRunner::Touch(const ScenarioCommand& c) {
    HeadlessHarness& h = *_harness;
    int finger = c.count;
    engine::Vector2 at;
    if (!c.numbers.empty()) {
        at = Point(c.numbers[0], c.numbers[1]);
    }
    if (!c.numbers.empty() &&
        !OnScreenOrFail(at, "finger " + std::to_string(finger) + "'s point")) {
        return false;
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
        // Without a point the finger lifts where it last was. The check above ensures that down is
        // a valid entry here, and it must be read before the erase.
        h.TouchUp(finger, c.numbers.empty() ? down->second : at);
        _fingers.erase(finger);
    }
    StepFrame();
    return true;
}

// [SECTION] keys and device

bool ScenarioRunner::Back(const ScenarioCommand&) {
    // Press and release need a frame each, so the app sees the key held for one frame. BackKey
    // sends one half, for scripts that hold the key longer.
    _harness->BackDown();
    StepFrame();
    _harness->BackUp();
    StepFrame();
    return true;
}

bool ScenarioRunner::BackKey(const ScenarioCommand& c) {
    c.kind == CommandKind::BackDown ? _harness->BackDown() : _harness->BackUp();
    StepFrame();
    return true;
}

bool ScenarioRunner::Device(const ScenarioCommand& c) {
    _harness->TurnDevice(c.device);
    StepFrame();
    return true;
}

bool ScenarioRunner::Pause(const ScenarioCommand& c) {
    // No frame is stepped here, unlike in most input commands; the app next runs when a later
    // command steps it.
    GetEngine().SetPaused(c.kind == CommandKind::Pause);
    return true;
}

bool ScenarioRunner::Restart(const ScenarioCommand& c) {
    Launch(c.kind == CommandKind::Kill ? Relaunch::Killed : Relaunch::Clean);
    return true;
}

bool ScenarioRunner::Load(const ScenarioCommand& c) {
    // A plain load by name, applied at the next frame boundary like every load.
    GetEngine().GetScenes().Load(c.name);
    StepFrame();
    return true;
}

// [SECTION] calls

bool ScenarioRunner::Call(const ScenarioCommand& c) {
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    // The key is an operation name, or a component kind and a name split at the first dot:
    // "Door.open" gives "Door" and "open". Plain "open" leaves the kind empty, which matches
    // components of any kind.
    const size_t dot = c.key.find('.');
    const std::string kind = dot == std::string::npos ? "" : c.key.substr(0, dot);
    const std::string name = dot == std::string::npos ? c.key : c.key.substr(dot + 1);
    const bool withValue = c.count == 1;
    // The first live component that matches takes the call, and its outcome ends the command;
    // later matches are not tried.
    for (const auto& component : o->Components()) {
        if (component->IsDestroyed() || (!kind.empty() && component->KindName() != kind) ||
            !component->AnswersOperation(name)) {
            continue;
        }
        const std::string written = component->KindName() + "." + name;
        try {
            // A false result is reported as a mismatch between the operation and the presence of a
            // value, so the message depends on whether the script gave one.
            if (!(withValue ? component->CallOperation(name, c.value)
                            : component->CallOperation(name))) {
                return FailCommand(written + (withValue ? " takes no value" : " takes a VALUE"));
            }
        } catch (const std::exception& e) {
            return FailCommand(written + " refused the call: " + e.what());
        }
        return true;
    }
    return FailCommand(c.name + " has no component answering " + c.key +
                       " (its components: " + KindsOf(*o) + ")");
}

// [SECTION] cards

bool ScenarioRunner::Card(const ScenarioCommand& c) {
    bool show = c.kind == CommandKind::CardShow;
    const ScenarioDevices& d = _settings.devices;
    // The two hooks are optional, and only the one this command needs is tested.
    if (show ? !d.showCard : !d.hideCard) {
        return FailCommand(
            "cards need the app's tracking driver fed by the scripted or virtual camera, which "
            "this build does not have yet");
    }
    std::string error;
    // The pose is dereferenced only for showing, so a card-show command must carry one and a
    // card-hide command need not.
    bool ok =
        show ? d.showCard(*_harness, c.name, *c.pose, error) : d.hideCard(*_harness, c.name, error);
    return ok || FailCommand("card " + c.name + ": " + error);
}
