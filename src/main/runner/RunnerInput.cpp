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
    engine::SceneObject* o = FindOrFail(c.name);
    if (!o) {
        return false;
    }
    auto* rect = o->GetComponent<engine::RectTransform>();
    if (!rect) {
        return FailCommand(c.name + " has no rectangle transform to tap (its components: " +
                           KindsOf(*o) + "); `tap X Y` taps a point");
    }
    // Aimed at the rectangle in each frame the finger touches, so a moving control is hit where
    // it is when the UI hit-tests the touch.
    HeadlessHarness& h = *_harness;
    engine::Vector2 at = h.AimAt(0, *rect);
    if (!OnScreenOrFail(at, "the centre of " + c.name)) {
        h.ClearAim(0);
        return false;
    }
    h.TouchDown(0, at);
    StepFrame();
    at = h.AimedPoint(0).value_or(at);
    if (!OnScreenOrFail(at, "the centre of " + c.name + ", moved as the finger touched it,")) {
        h.TouchUp(0, at);
        StepFrame();
        h.ClearAim(0);
        return false;
    }
    if (o->GetComponent<engine::Button>()) {
        // Says when the tap lands on something else (a panel in front of it).
        engine::SceneObject* hit = h.ObjectAt(at);
        if (!hit || !(Related(hit, o) || Related(o, hit))) {
            _messages << _scriptName << ":" << _line << ": note: a tap at the centre of "
                      << o->Name() << " lands "
                      << (hit ? "on " + hit->Name() + ", in front of it"
                              : "on nothing that catches taps")
                      << "\n";
        }
    }
    h.TouchUp(0, at);
    StepFrame();
    h.ClearAim(0);
    return true;
}

bool ScenarioRunner::TapPoint(const ScenarioCommand& c) {
    engine::Vector2 at = Point(c.numbers[0], c.numbers[1]);
    if (!OnScreenOrFail(at, "the point")) {
        return false;
    }
    _harness->TouchDown(0, at);
    StepFrame();
    _harness->TouchUp(0, at);
    StepFrame();
    return true;
}

bool ScenarioRunner::Gesture(const ScenarioCommand& c) {
    HeadlessHarness& h = *_harness;
    const auto& n = c.numbers;
    bool drag = c.kind == CommandKind::Drag;
    double seconds = n[4];
    int steps =
        std::max(1, static_cast<int>(std::ceil(seconds / _settings.harness.frameTime - 1e-9)));
    auto positions = [&](double f) {
        std::vector<engine::Vector2> p;
        if (drag) {
            p.push_back(Point(n[0] + (n[2] - n[0]) * f, n[1] + (n[3] - n[1]) * f));
        } else {
            double half = (n[2] + (n[3] - n[2]) * f) / 2.0;
            p.push_back(Point(n[0] - half, n[1]));
            p.push_back(Point(n[0] + half, n[1]));
        }
        return p;
    };
    // The fingers move in straight lines, so they stay on the screen when they start and end
    // on it.
    auto start = positions(0.0);
    auto end = positions(1.0);
    for (size_t f = 0; f < start.size(); ++f) {
        std::string finger = "finger " + std::to_string(f);
        if (!OnScreenOrFail(start[f], finger + "'s start") ||
            !OnScreenOrFail(end[f], finger + "'s end")) {
            return false;
        }
    }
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
    for (size_t f = 0; f < end.size(); ++f) {
        h.TouchUp(static_cast<int>(f), end[f]);
    }
    StepFrame();
    return true;
}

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
        h.TouchUp(finger, c.numbers.empty() ? down->second : at);
        _fingers.erase(finger);
    }
    StepFrame();
    return true;
}

// [SECTION] keys and device

bool ScenarioRunner::Back(const ScenarioCommand&) {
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
    GetEngine().SetPaused(c.kind == CommandKind::Pause);
    return true;
}

bool ScenarioRunner::Restart(const ScenarioCommand&) {
    Launch();
    return true;
}

bool ScenarioRunner::Load(const ScenarioCommand& c) {
    // A plain load by name, applied at the next frame boundary like every load.
    GetEngine().GetScenes().Load(c.name);
    StepFrame();
    return true;
}

// [SECTION] cards

bool ScenarioRunner::Card(const ScenarioCommand& c) {
    bool show = c.kind == CommandKind::CardShow;
    const ScenarioDevices& d = _settings.devices;
    if (show ? !d.showCard : !d.hideCard) {
        return FailCommand(
            "cards need the app's tracking driver fed by the scripted or virtual camera, which "
            "this build does not have yet");
    }
    std::string error;
    bool ok =
        show ? d.showCard(*_harness, c.name, *c.pose, error) : d.hideCard(*_harness, c.name, error);
    return ok || FailCommand("card " + c.name + ": " + error);
}
