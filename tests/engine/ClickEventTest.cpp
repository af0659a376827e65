#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ClickEvent.h"

namespace {

struct Recorder : engine::Lifetime {
    std::string calls;
    engine::ClickEvent* event = nullptr;
    void A() { calls += "a;"; }
    void B() { calls += "b;"; }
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

TEST(ClickEvent, ListenerChangesDuringAClickTakeEffectNextClick) {
    Recorder r;
    engine::ClickEvent click;
    r.event = &click;
    click.AddListener(engine::Action(&r, &Recorder::SwapToB));
    click.Invoke();
    EXPECT_EQ(r.calls, "swap;");
    click.Invoke();
    EXPECT_EQ(r.calls, "swap;b;");
}

}  // namespace
