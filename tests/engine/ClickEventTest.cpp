/*
 * Checks which listeners a click event runs, both on its own and behind a button in a running test
 * engine. Recorders append a short word to a string for each call, so one comparison shows which
 * listeners ran, how often and in what order. Listeners are editor-wired or code-added, and the
 * removal calls used here reach just the code-added ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClickEvent.h"
#include "support/TestEngine.h"

namespace {

struct Recorder : engine::Lifetime {
    std::string calls;
    // Not owned. Must be set before SwapToB runs, which dereferences it without a check.
    engine::ClickEvent* event = nullptr;
    void A() { calls += "a;"; }
    void B() { calls += "b;"; }
    // Runs as a listener of the very event it changes, so the list is emptied and refilled while
    // Invoke is still under way.
    void SwapToB() {
        calls += "swap;";
        event->RemoveAllListeners();
        event->AddListener(engine::Action(this, &Recorder::B));
    }
};

TEST(ClickEvent, PairsAreRemovedExactlyAndRemoveAllKeepsEditorWired) {
    Recorder r;
    Recorder other;
    engine::ClickEvent click;
    click.AddPersistentListener(engine::Action(&r, &Recorder::B));
    click.AddListener(engine::Action(&r, &Recorder::A));
    click.AddListener(engine::Action(&r, &Recorder::A));
    click.RemoveListener(engine::Action(&other, &Recorder::A));  // never added: no change
    click.RemoveListener(engine::Action(&r, &Recorder::B));      // only editor-wired: no change
    // One editor-wired B and two code-added A: adding an equal pair twice keeps both.
    EXPECT_EQ(click.ListenerCount(), 3u);
    click.Invoke();
    EXPECT_EQ(r.calls, "b;a;a;");
    click.RemoveListener(engine::Action(&r, &Recorder::A));  // removes both copies
    EXPECT_EQ(click.CodeAddedCount(), 0u);
    click.AddListener(engine::Action::Callable([&] { r.calls += "lambda;"; }));
    click.RemoveListener(engine::Action::Callable([] {}));  // a callable equals nothing
    EXPECT_EQ(click.CodeAddedCount(), 1u);
    click.RemoveAllListeners();
    r.calls.clear();
    click.Invoke();
    EXPECT_EQ(r.calls, "b;");
}

// A kind that inherits its operations, as the two dinosaur components do.
struct DerivedRecorder : Recorder {};

TEST(ClickEvent, AnInheritedOperationPairsWithTheDerivedTarget) {
    DerivedRecorder r;
    DerivedRecorder other;
    engine::ClickEvent click;
    // A is declared in the base, so &DerivedRecorder::A has the type void (Recorder::*)() while
    // the target is a DerivedRecorder; the action must accept that mix and still compare equal
    // later.
    click.AddListener(engine::Action(&r, &DerivedRecorder::A));
    click.AddListener(engine::Action(&r, &DerivedRecorder::B));
    click.RemoveListener(engine::Action(&other, &DerivedRecorder::A));  // another target
    click.RemoveListener(engine::Action(&r, &DerivedRecorder::B));      // this exact pair
    click.Invoke();
    EXPECT_EQ(r.calls, "a;");
    EXPECT_EQ(engine::Action(&r, &DerivedRecorder::A).TargetKind(), "DerivedRecorder");
}

TEST(ClickEvent, ListenerChangesOnAButtonLeftEmptyOrGoneDoNothing) {
    TestEngine t;
    t->GetScenes().Register("Only", [](engine::Scene& scene) {
        scene.CreateObject("Kept").AddComponent<engine::Button>();
        scene.CreateObject("Gone").AddComponent<engine::Button>();
    });
    t->Boot();
    t.Step();
    Recorder r;
    engine::Ref<engine::Button> kept = t->FindObject("Kept")->GetComponent<engine::Button>();
    engine::Ref<engine::Button> gone = t->FindObject("Gone")->GetComponent<engine::Button>();
    engine::Ref<engine::Button> empty;
    t->Destroy(*t->FindObject("Gone"));
    // Destruction takes effect at the end of a frame, so this step is what makes the second
    // reference stale.
    t.Step();
    for (const auto* button : {&kept, &gone, &empty}) {
        engine::AddClickListener(*button, engine::Action(&r, &Recorder::A));
    }
    EXPECT_EQ(kept->OnClick().CodeAddedCount(), 1u);
    kept->OnClick().Invoke();
    for (const auto* button : {&kept, &gone, &empty}) {
        engine::RemoveAllClickListeners(*button);
    }
    EXPECT_EQ(kept->OnClick().CodeAddedCount(), 0u);
    EXPECT_EQ(r.calls, "a;");
}

TEST(ClickEvent, ListenerChangesDuringAClickTakeEffectNextClick) {
    Recorder r;
    engine::ClickEvent click;
    r.event = &click;
    click.AddListener(engine::Action(&r, &Recorder::SwapToB));
    click.Invoke();
    // B was already in the list when this call ended, yet it did not run.
    EXPECT_EQ(r.calls, "swap;");
    click.Invoke();
    EXPECT_EQ(r.calls, "swap;b;");
}

}  // namespace
