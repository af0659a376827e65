#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "animation/TestKit.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::AnimationController;
using engine::Vector2;
using engine::Vector3;

constexpr double FRAME = 0.125;  // exact in binary: clip times land on frame ends

// Records the animation events it answers as "A@<frame>;".
class EventRecorder : public engine::Component {
public:
    explicit EventRecorder(std::string* log) : _log(log) {
        for (const char* name : {"A", "B"}) {
            DeclareOperation(name, [this, name] {
                *_log += std::string(name) + "@" +
                         std::to_string(GetEngine().GetTime().FrameCount()) + ";";
            });
        }
    }

private:
    std::string* _log;
};

// A dinosaur-like object ("Dino" with a child "Body") carrying a controller with these states:
//   Idle  — loops; Body at the origin
//   Walk  — once; Body at x = 10; back to Idle at its end
//   Growl — once; events A@0, B@0.3, A@0.5, B@1.0; back to Idle at its end
//   Fast  — the Growl clip at speed 2
//   Chant — loops the Growl clip
class AnimationControllerTest : public testing::Test {
protected:
    void SetUp() override {
        _dir.Write("clips/idle.clip.json", R"({"format": "morvanta-clip", "version": 1,
            "name": "idle", "length": 1.0, "tracks": [
            {"path": "Body", "property": "position", "times": [0], "values": [[0, 0, 0]]}]})");
        _dir.Write("clips/walk.clip.json", R"({"format": "morvanta-clip", "version": 1,
            "name": "walk", "length": 1.0, "tracks": [
            {"path": "Body", "property": "position", "times": [0], "values": [[10, 0, 0]]}]})");
        _dir.Write("clips/growl.clip.json", R"({"format": "morvanta-clip", "version": 1,
            "name": "growl", "length": 1.0, "tracks": [],
            "events": [{"time": 0, "operation": "A"}, {"time": 0.3, "operation": "B"},
                       {"time": 0.5, "operation": "A"}, {"time": 1.0, "operation": "B"}]})");
        _controllerFile = _dir.Write("dino.controller.json", R"({
            "format": "morvanta-animator", "version": 1, "defaultState": "Idle",
            "crossFade": 0.5, "triggers": ["TRIGGER_WALK", "TRIGGER_GROWL"],
            "states": [
              {"name": "Idle", "clip": "clips/idle.clip.json", "loop": true},
              {"name": "Walk", "clip": "clips/walk.clip.json"},
              {"name": "Growl", "clip": "clips/growl.clip.json"},
              {"name": "Fast", "clip": "clips/growl.clip.json", "speed": 2.0},
              {"name": "Chant", "clip": "clips/growl.clip.json", "loop": true}],
            "transitions": [
              {"from": "*", "to": "Walk", "trigger": "TRIGGER_WALK"},
              {"from": "*", "to": "Growl", "trigger": "TRIGGER_GROWL"},
              {"from": "Walk", "to": "Idle", "exitTime": 1.0},
              {"from": "Growl", "to": "Idle", "exitTime": 1.0}]})");
        _engine = testkit::MakeAppEngine();
        _dino = &_engine->CreateObject("Dino");
        _body = &_dino->CreateChild("Body");
        _animator = &_dino->AddComponent<AnimationController>();
        ASSERT_TRUE(_animator->LoadController(_controllerFile));
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            _engine->Step(FRAME);
        }
    }
    float BodyX() const { return _body->GetTransform().LocalPosition().x; }

    testkit::TempDir _dir;
    std::filesystem::path _controllerFile;
    std::unique_ptr<engine::Engine> _engine;
    engine::SceneObject* _dino = nullptr;
    engine::SceneObject* _body = nullptr;
    AnimationController* _animator = nullptr;
};

TEST_F(AnimationControllerTest, ATriggerIsConsumedByItsTransitionAndExitTimeReturnsToRest) {
    EXPECT_EQ(_animator->CurrentStateName(), "Idle");
    _animator->SetTrigger("TRIGGER_WALK");
    EXPECT_TRUE(_animator->IsTriggerSet("TRIGGER_WALK"));
    Step();
    EXPECT_EQ(_animator->CurrentStateName(), "Walk");
    EXPECT_FALSE(_animator->IsTriggerSet("TRIGGER_WALK"));
    Step(7);  // 1.0 s into Walk: its end, not yet left
    EXPECT_EQ(_animator->CurrentStateName(), "Walk");
    EXPECT_FLOAT_EQ(_animator->NormalizedTime(), 1.0f);
    Step();
    EXPECT_EQ(_animator->CurrentStateName(), "Idle");
}

TEST_F(AnimationControllerTest, TriggersAreOneShotFlagsKeptUntilConsumedOrReset) {
    _animator->SetTrigger("Jump");  // no transition uses it: kept
    _animator->SetTrigger("Jump");
    EXPECT_EQ(_animator->SetTriggers(), std::vector<std::string>{"Jump"});
    Step(3);
    EXPECT_TRUE(_animator->IsTriggerSet("Jump"));
    _animator->ResetTrigger("Jump");
    EXPECT_TRUE(_animator->SetTriggers().empty());

    // A trigger into the state that plays waits (no transition to itself) and fires later.
    _animator->SetTrigger("TRIGGER_WALK");
    Step();
    _animator->SetTrigger("TRIGGER_WALK");
    Step(7);
    EXPECT_EQ(_animator->CurrentStateName(), "Walk");
    EXPECT_TRUE(_animator->IsTriggerSet("TRIGGER_WALK"));
    Step();  // exit time: back to Idle
    EXPECT_EQ(_animator->CurrentStateName(), "Idle");
    Step();  // the waiting trigger is taken
    EXPECT_EQ(_animator->CurrentStateName(), "Walk");
    EXPECT_FALSE(_animator->IsTriggerSet("TRIGGER_WALK"));
}

TEST_F(AnimationControllerTest, TransitionsAndPlayCrossFadeFromTheShownPose) {
    Step();
    EXPECT_FLOAT_EQ(BodyX(), 0.0f);
    _animator->SetTrigger("TRIGGER_WALK");
    Step();  // 0.125 of a 0.5 s fade
    EXPECT_TRUE(_animator->IsInTransition());
    EXPECT_FLOAT_EQ(BodyX(), 2.5f);
    Step();
    EXPECT_FLOAT_EQ(BodyX(), 5.0f);
    Step(2);
    EXPECT_FLOAT_EQ(BodyX(), 10.0f);
    EXPECT_FALSE(_animator->IsInTransition());

    // Play by name restarts from the state's start and fades from where the pose is.
    EXPECT_TRUE(_animator->Play("Idle"));
    EXPECT_EQ(_animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(_animator->NormalizedTime(), 0.0f);
    Step();
    EXPECT_FLOAT_EQ(BodyX(), 7.5f);
}

TEST_F(AnimationControllerTest, EventsReachTheOperationsAtTheirClipTimes) {
    std::string log;
    _dino->AddComponent<EventRecorder>(&log);
    Step(2);
    _animator->SetTrigger("TRIGGER_GROWL");  // taken in frame 3: clip time 0.125 at its end
    Step(9);
    EXPECT_EQ(log, "A@3;B@5;A@6;B@10;");
    EXPECT_EQ(_animator->CurrentStateName(), "Idle");  // frame 11 left Growl at its end

    // At twice the speed the same times come twice as early.
    log.clear();
    _animator->Play("Fast");
    Step(4);
    EXPECT_EQ(log, "A@12;B@13;A@13;B@15;");
}

TEST_F(AnimationControllerTest, ALoopingStateSendsItsEventsOnEveryLoopAndTimeScaleZeroHolds) {
    std::string log;
    _dino->AddComponent<EventRecorder>(&log);
    _animator->Play("Chant");
    Step(8);  // the loop's end (B@1.0) and the next start (A@0) fall in frame 8
    EXPECT_EQ(log, "A@1;B@3;A@4;B@8;A@8;");
    _engine->GetTime().SetTimeScale(0.0f);
    log.clear();
    Step(20);
    EXPECT_EQ(log, "");
    EXPECT_FLOAT_EQ(_animator->NormalizedTime(), 1.0f);
    _engine->GetTime().SetTimeScale(1.0f);
    Step(3);
    EXPECT_EQ(log, "B@31;");  // clip time 1.3 of the second loop
}

TEST_F(AnimationControllerTest, EveryAnsweringComponentHearsAnEventAndAnUnansweredNameWarnsOnce) {
    std::string first;
    std::string second;
    _animator->Play("Chant");
    Step(16);  // two loops with no one answering
    EXPECT_EQ(_engine->GetLog().Count("Animation event 'A' of clip 'growl'"), 1u);
    EXPECT_EQ(_engine->GetLog().Count("Animation event 'B' of clip 'growl'"), 1u);
    EXPECT_TRUE(_engine->GetLog().Contains("no component on 'Dino' answers it"));

    _dino->AddComponent<EventRecorder>(&first);
    _dino->AddComponent<EventRecorder>(&second);
    _animator->Play("Growl");
    Step();
    EXPECT_EQ(first, "A@17;");
    EXPECT_EQ(second, "A@17;");
    // A component on a child is not the controller's object: it hears nothing.
    std::string child;
    _body->AddComponent<EventRecorder>(&child);
    _animator->Play("Growl");
    Step();
    EXPECT_EQ(child, "");
}

TEST_F(AnimationControllerTest, UnknownStatesAndMissingTargetsAreLoggedAndChangeNothing) {
    EXPECT_FALSE(_animator->Play("Fly"));
    EXPECT_EQ(_animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(_engine->GetLog().Contains("Dino (AnimationController) has no state 'Fly'"));

    _body->SetName("Torso");  // the clips' path "Body" now leads nowhere
    _animator->SetTrigger("TRIGGER_WALK");
    Step(3);
    _animator->SetTrigger("TRIGGER_WALK");
    Step(10);
    EXPECT_EQ(_engine->GetLog().Count("no object at path 'Body' below 'Dino'"), 1u);
    EXPECT_FLOAT_EQ(BodyX(), 0.0f);
}

TEST_F(AnimationControllerTest, InspectShowsStateTimeAndTriggers) {
    _animator->SetTrigger("Jump");
    _animator->Play("Walk");
    Step(2);
    nlohmann::json p;
    _animator->Inspect(p);
    EXPECT_EQ(p["state"], "Walk");
    EXPECT_FLOAT_EQ(p["normalizedTime"].get<float>(), 0.25f);
    EXPECT_EQ(p["triggers"], nlohmann::json::array({"Jump"}));
}

TEST_F(AnimationControllerTest, ControllersOnInactiveObjectsAreNotStepped) {
    _dino->SetActive(false);
    _animator->Play("Walk");
    Step(4);
    EXPECT_FLOAT_EQ(_animator->NormalizedTime(), 0.0f);
    _dino->SetActive(true);
    Step(4);
    EXPECT_FLOAT_EQ(_animator->NormalizedTime(), 0.5f);
}

TEST(AnimationControllerLoad, AFailedLoadIsLoggedWithTheFileAndLeavesItIdle) {
    auto engine = testkit::MakeAppEngine();
    auto& animator = engine->CreateObject("Dino").AddComponent<AnimationController>();
    EXPECT_FALSE(animator.LoadController("/nonexistent/dino.controller.json"));
    EXPECT_TRUE(engine->GetLog().Contains(
        "Cannot load the animation controller of Dino (AnimationController): "
        "/nonexistent/dino.controller.json: cannot be read"));
    engine->Step(FRAME);
    EXPECT_EQ(animator.CurrentStateName(), "");
}

// The menu's instructions panel slides by anchors; a dialog may move by its anchored position.
TEST(AnimationControllerRect, AnimatesAnchorsAndAnchoredPositionOfRectTransforms) {
    testkit::TempDir dir;
    dir.Write("clips/down.clip.json", R"({"format": "morvanta-clip", "version": 1,
        "name": "down", "length": 1.0, "tracks": [
        {"path": "Panel", "property": "anchorMin", "times": [0, 1], "values": [[0, 0], [0, -1]]},
        {"path": "Panel", "property": "anchorMax", "times": [0, 1], "values": [[1, 1], [1, 0]]},
        {"path": "Panel", "property": "anchoredPosition", "times": [0, 1],
         "values": [[0, 0], [40, -20]]}]})");
    auto file = dir.Write("panel.controller.json", R"({"format": "morvanta-animator",
        "version": 1, "defaultState": "GoDown", "crossFade": 0,
        "states": [{"name": "GoDown", "clip": "clips/down.clip.json"}]})");
    auto engine = testkit::MakeAppEngine();
    auto& root = engine->CreateObject("Instructions");
    auto& panel = root.CreateChild("Panel").AddComponent<engine::RectTransform>();
    panel.SetStretched({0, 0}, {1, 1}, {10, 10, 10, 10});
    ASSERT_TRUE(root.AddComponent<AnimationController>().LoadController(file));
    for (int i = 0; i < 4; ++i) {
        engine->Step(FRAME);
    }
    EXPECT_EQ(panel.AnchorMin(), Vector2(0.0f, -0.5f));
    EXPECT_EQ(panel.AnchorMax(), Vector2(1.0f, 0.5f));
    // The anchored position moves both corners and keeps the size.
    EXPECT_EQ(panel.OffsetMin(), Vector2(30.0f, 0.0f));
    EXPECT_EQ(panel.OffsetMax(), Vector2(10.0f, -20.0f));
}

}  // namespace

namespace {

// The menu's instructions panel starts parked: at the end pose of its default state.
TEST(AnimationControllerRect, TheDefaultStateMayBeginAtItsEnd) {
    testkit::TempDir dir;
    dir.Write("up.clip.json", R"({"format": "morvanta-clip", "version": 1, "name": "up",
        "length": 0.5, "tracks": [
        {"path": "", "property": "anchorMin", "times": [0, 0.5], "values": [[0, 0.25], [0, 1]]}],
        "events": [{"time": 0.25, "operation": "Halfway"}]})");
    auto file = dir.Write("panel.controller.json", R"({"format": "morvanta-animator",
        "version": 1, "defaultState": "GoUp", "defaultStateTime": 1.0, "crossFade": 0,
        "states": [{"name": "GoUp", "clip": "up.clip.json"}, {"name": "GoDown",
                    "clip": "up.clip.json"}]})");
    auto engine = testkit::MakeAppEngine();
    auto& panel = engine->CreateObject("Panel").AddComponent<engine::RectTransform>();
    auto& animator = panel.Object().AddComponent<AnimationController>();
    ASSERT_TRUE(animator.LoadController(file));
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 1.0f);
    engine->Step(FRAME);
    EXPECT_EQ(panel.AnchorMin(), Vector2(0.0f, 1.0f));
    EXPECT_FALSE(engine->GetLog().Contains("Halfway")) << "events before the start do not fire";
    animator.Play("GoDown");  // a state entered later starts at 0
    engine->Step(FRAME);
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.25f);
}

}  // namespace
