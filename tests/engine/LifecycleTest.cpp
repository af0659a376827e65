#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "support/TestEngine.h"

namespace {

// Writes every call it gets into one shared string.
struct Recorder : engine::Component {
    Recorder() = default;
    explicit Recorder(std::string* o) : out(o) {}
    std::string* out = nullptr;
    std::string tag;
    void Note(const std::string& what) { *out += tag + what + ";"; }
    void OnCreate() override { Note("create"); }
    void OnStart() override {
        Note("start");
        StartRoutine(EndOfFrame());
    }
    void OnFrame() override { Note("frame"); }
    void OnPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnGui(engine::Gui&) override { Note("gui"); }
    void OnDestroyed() override { Note("destroy"); }
    engine::Routine EndOfFrame() {
        co_await engine::WaitEndOfFrame{};
        Note("endOfFrame");
    }
};

TEST(Lifecycle, CallsComeInTheDocumentedOrder) {
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        auto& a = scene.CreateObject("A").AddComponent<Recorder>();
        a.out = &calls;
        a.tag = "a.";
        auto& b = scene.CreateObject("B").AddComponent<Recorder>();
        b.out = &calls;
        b.tag = "b.";
        // Built while the scene is not live: nothing may have been called yet.
        calls += "built;";
    });
    t->Boot();
    t.Step();
    EXPECT_EQ(calls,
              "built;a.create;b.create;a.start;b.start;a.frame;b.frame;a.gui;b.gui;"
              "a.endOfFrame;b.endOfFrame;");
    calls.clear();
    t->SetPaused(true);
    t.Step();  // paused: no frame runs
    t->SetPaused(false);
    t.Step();
    t->Destroy(*t->FindObject("A"));
    EXPECT_EQ(calls, "a.pause;b.pause;a.resume;b.resume;a.frame;b.frame;a.gui;b.gui;");
    calls.clear();
    t.Step();
    EXPECT_EQ(calls, "a.frame;b.frame;a.gui;b.gui;a.destroy;");
    EXPECT_EQ(t->FindObject("A"), nullptr);
}

// Writes every slot it runs in into the same string as the recorders.
struct RecordingSystem : engine::EngineSystem {
    explicit RecordingSystem(std::string* o) : out(o) {}
    std::string* out;
    void PreUpdate(engine::Engine&) override { *out += "preUpdate;"; }
    void Animate(engine::Engine&) override { *out += "animate;"; }
    void Mix(engine::Engine&) override { *out += "mix;"; }
    void UiInput(engine::Engine&) override { *out += "uiInput;"; }
    void Draw(engine::Engine&) override { *out += "draw;"; }
    void SceneChanged(engine::Engine&) override { *out += "sceneChanged;"; }
    void Shutdown(engine::Engine&) override { *out += "shutdown;"; }
};

// A recorder whose routine alternates a next-frame wait and an end-of-frame wait, so every frame
// after the first shows where both routine passes come.
struct StepRecorder : Recorder {
    using Recorder::Recorder;
    void OnStart() override {
        Note("start");
        StartRoutine(Steps());
    }
    engine::Routine Steps() {
        for (;;) {
            co_await engine::WaitEndOfFrame{};
            Note("endOfFrame");
            co_await engine::WaitNextFrame{};
            Note("routine");
        }
    }
};

TEST(Lifecycle, SystemSlotsAndRoutineStepsComeInTheFrameOrder) {
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->AddSystem(std::make_unique<RecordingSystem>(&calls));
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        scene.CreateObject("Stepper").AddComponent<StepRecorder>(&calls);
    });
    t->Boot();
    t.Step(2);
    t->Destroy(*t->FindObject("Stepper"));
    t.Step();
    t->Shutdown();
    EXPECT_EQ(calls,
              // frame 1: the load, then the first frame of the new component
              "create;sceneChanged;start;preUpdate;frame;animate;mix;uiInput;gui;draw;endOfFrame;"
              // frame 2: the next-frame step comes after the per-frame calls
              "preUpdate;frame;routine;animate;mix;uiInput;gui;draw;endOfFrame;"
              // frame 3: destroyed at the end of the frame, after the end-of-frame step
              "preUpdate;frame;routine;animate;mix;uiInput;gui;draw;endOfFrame;destroy;"
              "shutdown;");
}

TEST(Lifecycle, ComponentAddedLaterIsCreatedAtOnceAndStartsNextFrame) {
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [](engine::Scene& scene) { scene.CreateObject("Holder"); });
    t->Boot();
    t.Step();
    t->FindObject("Holder")->AddComponent<Recorder>(&calls);
    EXPECT_EQ(calls, "create;");
    t.Step();
    EXPECT_EQ(calls, "create;start;frame;gui;endOfFrame;");
}

// In its first per-frame call, attaches a recorder, activates a sleeping one, destroys one that
// comes later in the pass and hides another one that comes later.
struct Changer : Recorder {
    using Recorder::Recorder;
    bool changed = false;
    void OnFrame() override {
        Note("frame");
        if (changed) {
            return;
        }
        changed = true;
        engine::Engine& e = GetEngine();
        auto& added = e.FindObject("Holder")->AddComponent<Recorder>(out);
        added.tag = "added.";
        e.FindObject("Sleeper")->SetActive(true);
        e.Destroy(*e.FindObject("Doomed"));
        e.FindObject("Hidden")->SetActive(false);
        Note("changed");
    }
};

TEST(Lifecycle, ChangesDuringAPassWaitForItsEnd) {
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        auto& changer = scene.CreateObject("Changer").AddComponent<Changer>(&calls);
        changer.tag = "changer.";
        scene.CreateObject("Holder");
        auto& sleeper = scene.CreateObject("Sleeper");
        sleeper.SetActive(false);
        sleeper.AddComponent<Recorder>(&calls).tag = "sleeper.";
        scene.CreateObject("Doomed").AddComponent<Recorder>(&calls).tag = "doomed.";
        scene.CreateObject("Hidden").AddComponent<Recorder>(&calls).tag = "hidden.";
    });
    t->Boot();
    t.Step(2);
    EXPECT_EQ(calls,
              "changer.create;doomed.create;hidden.create;changer.start;doomed.start;"
              "hidden.start;"
              // the pass runs to its end over what it began with, less what was hidden at once;
              // then the creation calls of the attached and the activated components, in the
              // order of the changes
              "changer.frame;changer.changed;doomed.frame;added.create;sleeper.create;"
              "changer.gui;doomed.gui;changer.endOfFrame;doomed.endOfFrame;hidden.endOfFrame;"
              "doomed.destroy;"
              // the next frame starts them
              "added.start;sleeper.start;changer.frame;added.frame;sleeper.frame;"
              "changer.gui;added.gui;sleeper.gui;added.endOfFrame;sleeper.endOfFrame;");
}

// What changes between two frames shows in the next frame's calls. The scene: First and Second
// with a recorder each, and Shelf, inactive, with one too.
struct TreeChange {
    const char* name;
    void (*change)(engine::Engine& e, std::string* calls);
    const char* nextFrame;  // the calls of the frame after the one the change took effect in
};

engine::SceneObject& Named(engine::Engine& e, const char* name) {
    return *e.FindObject(name);
}

const TreeChange kTreeChanges[] = {
    {"Nothing", [](engine::Engine&, std::string*) {},
     "first.frame;second.frame;first.gui;second.gui;"},
    {"AttachAComponent",
     [](engine::Engine& e, std::string* calls) {
         Named(e, "First").AddComponent<Recorder>(calls).tag = "third.";
     },
     "first.frame;third.frame;second.frame;first.gui;third.gui;second.gui;"},
    {"DeactivateAnObject",
     [](engine::Engine& e, std::string*) { Named(e, "Second").SetActive(false); },
     "first.frame;first.gui;"},
    {"ActivateAnObject", [](engine::Engine& e, std::string*) { Named(e, "Shelf").SetActive(true); },
     "first.frame;second.frame;shelf.frame;first.gui;second.gui;shelf.gui;"},
    {"DestroyAComponent",
     [](engine::Engine& e, std::string*) {
         e.Destroy(*Named(e, "Second").GetComponent<Recorder>());
     },
     "first.frame;first.gui;"},
    {"DestroyAnObject", [](engine::Engine& e, std::string*) { e.Destroy(Named(e, "First")); },
     "second.frame;second.gui;"},
    {"MoveUnderALaterObject",
     [](engine::Engine& e, std::string*) { Named(e, "First").SetParent(&Named(e, "Second")); },
     "second.frame;first.frame;second.gui;first.gui;"},
    {"MoveUnderAnInactiveObject",
     [](engine::Engine& e, std::string*) { Named(e, "Second").SetParent(&Named(e, "Shelf")); },
     "first.frame;first.gui;"},
    {"MoveToThePersistentScene",
     [](engine::Engine& e, std::string*) { e.MoveToPersistent(Named(e, "First")); },
     "second.frame;first.frame;second.gui;first.gui;"},
};

void PrintTo(const TreeChange& c, std::ostream* os) {
    *os << c.name;
}

class LifecycleTreeChange : public ::testing::TestWithParam<TreeChange> {};

TEST_P(LifecycleTreeChange, ShowsInTheNextFrame) {
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        scene.CreateObject("First").AddComponent<Recorder>(&calls).tag = "first.";
        scene.CreateObject("Second").AddComponent<Recorder>(&calls).tag = "second.";
        auto& shelf = scene.CreateObject("Shelf");
        shelf.SetActive(false);
        shelf.AddComponent<Recorder>(&calls).tag = "shelf.";
    });
    t->Boot();
    t.Step(2);
    GetParam().change(*t, &calls);
    t.Step();
    calls.clear();
    t.Step();
    EXPECT_EQ(calls, GetParam().nextFrame);
}

INSTANTIATE_TEST_SUITE_P(Changes, LifecycleTreeChange, ::testing::ValuesIn(kTreeChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lifecycle, InactiveObjectsWaitForActivationAndGetNoFrames) {
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        auto& o = scene.CreateObject("Sleeper");
        o.SetActive(false);
        o.AddComponent<Recorder>().out = &calls;
    });
    t->Boot();
    t.Step(2);
    EXPECT_EQ(calls, "");
    t->FindObject("Sleeper")->SetActive(true);
    EXPECT_EQ(calls, "create;");
    t.Step();
    EXPECT_EQ(calls, "create;start;frame;gui;endOfFrame;");
}

TEST(Lifecycle, ALifeMovesThroughItsStagesInOrder) {
    using engine::ComponentState;
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        auto& sleeper = scene.CreateObject("Sleeper");
        sleeper.SetActive(false);
        sleeper.AddComponent<Recorder>(&calls).tag = "sleeper.";
        auto& never = scene.CreateObject("Never");
        never.SetActive(false);
        never.AddComponent<Recorder>(&calls).tag = "never.";
    });
    t->Boot();
    t.Step();
    auto* sleeper = t->FindObject("Sleeper")->GetComponent<Recorder>();
    engine::Ref<Recorder> never = t->FindObject("Never")->GetComponent<Recorder>();
    EXPECT_EQ(sleeper->State(), ComponentState::Attached);
    t->FindObject("Sleeper")->SetActive(true);
    EXPECT_EQ(sleeper->State(), ComponentState::Created);
    EXPECT_TRUE(sleeper->WasCreated());
    EXPECT_FALSE(sleeper->WasStarted());
    t.Step();
    EXPECT_EQ(sleeper->State(), ComponentState::Started);
    EXPECT_TRUE(sleeper->WasStarted());
    // Destroyed before it was ever created: it ends with no call at all.
    t->Destroy(*never);
    t->Destroy(*never);  // asking twice changes nothing
    t.Step();
    EXPECT_TRUE(never.IsDestroyed());
    EXPECT_EQ(calls,
              "sleeper.create;sleeper.start;sleeper.frame;sleeper.gui;sleeper.endOfFrame;"
              "sleeper.frame;sleeper.gui;");
}

TEST(Lifecycle, AnExceptionInACallIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void OnFrame() override { throw std::runtime_error("boom"); }
    };
    std::string calls;  // outlives the engine, whose teardown still records
    TestEngine t;
    t->GetScenes().Register("Only", [&](engine::Scene& scene) {
        scene.CreateObject("Bad").AddComponent<Thrower>();
        scene.CreateObject("Good").AddComponent<Recorder>().out = &calls;
    });
    t->Boot();
    t.Step();
    EXPECT_TRUE(t->GetLog().Contains("per-frame call of Bad (Thrower) failed: boom"));
    EXPECT_NE(calls.find("frame;"), std::string::npos);
}

}  // namespace
