/*
 * Checks the components that tie buttons to a model's animation: two binders that add click
 * listeners to buttons, and a debug panel that sets triggers from its own drawn buttons. The
 * shared fixture makes two models with the same controller, so a test can swap them and see which
 * one a button drives. Binder tests invoke the click event directly and read the state at once;
 * panel tests inject touches and step frames. Derived fixtures must run the base SetUp first,
 * since they use its engine and models.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Gui.h"
#include "engine/ui/Button.h"
#include "models/ModelController.h"
#include "models/ModelMode3DController.h"
#include "models/ModelTestKit.h"
#include "models/T_Rex_Controller.h"

namespace {

using engine::AnimationController;
using engine::Button;

class OlderBindersTest : public testing::Test {
protected:
    // The models, like the buttons made later, live in the engine, so the raw pointers kept here
    // are good only as long as _engine is.
    void SetUp() override {
        _engine = testkit::MakeAppEngine();
        _first = &testkit::MakeDino(*_engine, "TRex");
        _second = &testkit::MakeDino(*_engine, "Spinosaurus");
    }
    // The button gets no rectangle, which is enough because these tests call OnClick().Invoke()
    // and never touch it on screen.
    Button& MakeButton(const std::string& name) {
        return _engine->CreateObject(name).AddComponent<Button>();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            _engine->Step(1.0 / 60.0);
        }
    }

    std::unique_ptr<engine::Engine> _engine;
    AnimationController* _first = nullptr;
    AnimationController* _second = nullptr;
};

// [SECTION] ModelController

class ModelControllerTest : public OlderBindersTest {
protected:
    // The landscape buttons stay unset here, so a test covers a portrait-only binder unless it
    // calls WithLandscape.
    void SetUp() override {
        OlderBindersTest::SetUp();
        _binder = &_engine->CreateObject("ModelController").AddComponent<ModelController>();
        _binder->growlP = &MakeButton("GrowlP");
        _binder->walkP = &MakeButton("WalkP");
        _binder->runP = &MakeButton("RunP");
        _binder->_model = &_first->Object();
    }
    // Call it before the Activate that binds, since the listeners are added there.
    void WithLandscape() {
        _binder->growlL = &MakeButton("GrowlL");
        _binder->walkL = &MakeButton("WalkL");
        _binder->runL = &MakeButton("RunL");
    }
    // Counts in the order growl, walk, run, portrait before landscape. An unset button counts as
    // 0, and listeners wired in the editor are left out.
    std::vector<size_t> Listeners() const {
        std::vector<size_t> counts;
        // The list holds the addresses of the binder's fields, so they must all have one type for
        // it to compile.
        for (auto* b : {&_binder->growlP, &_binder->walkP, &_binder->runP, &_binder->growlL,
                        &_binder->walkL, &_binder->runL}) {
            counts.push_back(*b ? (*b)->OnClick().CodeAddedCount() : 0u);
        }
        return counts;
    }

    ModelController* _binder = nullptr;
};

TEST_F(ModelControllerTest, ActivateWithABABBindsOnTheCallsWithB) {
    _binder->Activate("A");  // only recorded
    EXPECT_EQ(Listeners(), (std::vector<size_t>{0, 0, 0, 0, 0, 0}));
    _binder->Activate("B");
    EXPECT_EQ(Listeners(), (std::vector<size_t>{1, 1, 1, 0, 0, 0}));
    _binder->growlP->OnClick().Invoke();
    // No frame is stepped between the click and this check: the listener has to change the state
    // immediately.
    EXPECT_EQ(_first->CurrentStateName(), "Growl");

    // A call with A does nothing: the buttons keep driving the model they were bound to.
    _binder->_model = &_second->Object();
    _binder->Activate("A");
    _binder->walkP->OnClick().Invoke();
    EXPECT_EQ(_first->CurrentStateName(), "Walk");
    // The second model is already in _model, yet stays idle: the listener holds on to the model it
    // was bound with instead of looking up _model on a click.
    EXPECT_EQ(_second->CurrentStateName(), "Idle");

    // B binds again, to the model now set, still one listener a button.
    _binder->Activate("B");
    EXPECT_EQ(Listeners(), (std::vector<size_t>{1, 1, 1, 0, 0, 0}));
    _binder->runP->OnClick().Invoke();
    EXPECT_EQ(_second->CurrentStateName(), "Run");
    // Binding to another model leaves the old one in the state it was in.
    EXPECT_EQ(_first->CurrentStateName(), "Walk");
}

// All three landscape buttons are set here; the zeros in the test above show the set being skipped
// when it is missing.
TEST_F(ModelControllerTest, ALandscapeSetIsBoundOnlyWhenItsGrowlButtonIsSet) {
    WithLandscape();
    _binder->Activate("first");
    _binder->Activate("second");
    EXPECT_EQ(Listeners(), (std::vector<size_t>{1, 1, 1, 1, 1, 1}));
    _binder->runL->OnClick().Invoke();
    EXPECT_EQ(_first->CurrentStateName(), "Run");
    EXPECT_TRUE(_first->SetTriggers().empty()) << "a state played by name, not a trigger";
}

TEST_F(ModelControllerTest, RebindingDropsCodeAddedListenersAndKeepsEditorWiredOnes) {
    int editorCalls = 0;
    // The listener refers to a local variable, so the event must not be invoked after this test's
    // body ends.
    _binder->growlP->OnClick().AddPersistentListener(
        engine::Action::Callable([&] { ++editorCalls; }));
    _binder->growlP->OnClick().AddListener(engine::Action::Callable([] {}, "stale"));
    _binder->Activate("A");
    _binder->Activate("B");
    // The stale listener is gone, or the count would be 2. The editor's listener is not in this
    // count, so the click below runs two callbacks.
    EXPECT_EQ(_binder->growlP->OnClick().CodeAddedCount(), 1u);
    _binder->growlP->OnClick().Invoke();
    EXPECT_EQ(editorCalls, 1);
    EXPECT_EQ(_first->CurrentStateName(), "Growl");
}

// [SECTION] ModelMode3DController

TEST_F(OlderBindersTest, ModelMode3DControllerSetWithASecondModelDropsTheFirst) {
    auto& binder =
        _engine->CreateObject("ModelMode3DController").AddComponent<ModelMode3DController>();
    binder._growl = &MakeButton("Growl");
    binder._walk = &MakeButton("Walk");
    binder._run = &MakeButton("Run");
    // A single Set binds at once, unlike Activate, which needs a second call with another string.
    binder.Set(&_first->Object());
    binder._growl->OnClick().Invoke();
    EXPECT_EQ(_first->CurrentStateName(), "Growl");

    binder.Set(&_second->Object());
    // Get() turns the fields into plain pointers, so the loop can hold them as Button*.
    for (Button* b : {binder._growl.Get(), binder._walk.Get(), binder._run.Get()}) {
        EXPECT_EQ(b->OnClick().CodeAddedCount(), 1u);
    }
    binder._walk->OnClick().Invoke();
    EXPECT_EQ(_second->CurrentStateName(), "Walk");
    binder._run->OnClick().Invoke();
    EXPECT_EQ(_second->CurrentStateName(), "Run");
    // Still in Growl: neither the walk nor the run click reached the first model.
    EXPECT_EQ(_first->CurrentStateName(), "Growl");
}

// [SECTION] T_Rex_Controller, the debug panel

class DebugPanelTest : public OlderBindersTest {
protected:
    // The panel sits on the first model's own object, since that is where it looks for its
    // controller.
    void SetUp() override {
        OlderBindersTest::SetUp();
        _panel = &_first->Object().AddComponent<T_Rex_Controller>();
        Step();  // start: the panel takes its object's controller
    }
    // Press and release go into separate frames, so each is handled by a step of its own. One tap
    // therefore advances the animation by two frames.
    void Tap(engine::Vector2 at) {
        _engine->GetInput().InjectTouchDown(0, at);
        Step();
        _engine->GetInput().InjectTouchUp(0, at);
        Step();
    }

    T_Rex_Controller* _panel = nullptr;
};

TEST_F(DebugPanelTest, DrawsFourLabelledButtonsAtTheirRectangles) {
    EXPECT_EQ(_panel->animator.Get(), _first);
    // These are the items drawn in the one frame SetUp stepped.
    const auto& items = _engine->GetGui().Items();
    struct Expected {
        engine::Rect rect;
        const char* label;
    } expected[] = {
        {{10, 20, 100, 30}, "Start \"Growl\""},
        {{10, 60, 100, 30}, "Start \"Run\""},
        {{10, 100, 100, 30}, "Start \"Walk\""},
        {{10, 140, 100, 30}, "Start \"Idle\""},
    };
    // Stops the test on a wrong count, because the loop below indexes four items.
    ASSERT_EQ(items.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].rect, expected[i].rect) << i;
        EXPECT_EQ(items[i].label, expected[i].label) << i;
    }
}

TEST_F(DebugPanelTest, EachButtonSetsItsTriggerWithoutResettingOthers) {
    // Without a controller asset no transition takes the triggers: they can be read.
    _first->SetController(nullptr);
    // Growl covers x 10 to 110 and y 20 to 50, so this is its middle. Run ends at y 90 and Walk
    // starts at y 100, which leaves y 95 in the gap.
    Tap({60, 35});    // Growl
    Tap({15, 61});    // Run, near its top-left corner
    Tap({109, 169});  // Idle, near its bottom-right corner
    Tap({60, 95});    // between Run and Walk: nothing
    // Growl is still set after the later taps, and Walk is absent, so the tap in the gap hit
    // nothing.
    EXPECT_EQ(_first->SetTriggers(), (std::vector<std::string>{"Growl", "Run", "Idle"}));
    Tap({60, 110});  // Walk
    EXPECT_TRUE(_first->IsTriggerSet("Walk"));
}

// A trigger is a flag and not a counter: a second tap on one still set adds nothing.
TEST_F(DebugPanelTest, GrowlTwiceBeforeTheControllerTakesItLeavesOneTrigger) {
    _first->SetController(nullptr);
    Tap({60, 35});
    Tap({60, 35});
    EXPECT_EQ(_first->SetTriggers(), (std::vector<std::string>{"Growl"}));
}

TEST_F(DebugPanelTest, TheControllerPlaysTheStateATapAsksFor) {
    Tap({60, 75});  // the click lands in the GUI pass, after this frame's animation
    // Still set after the tap's two frames, so the click counts on release. Had it counted on the
    // press, the release frame's animation would have taken the trigger.
    EXPECT_TRUE(_first->IsTriggerSet("Run"));
    Step();
    EXPECT_EQ(_first->CurrentStateName(), "Run");
}

}  // namespace
