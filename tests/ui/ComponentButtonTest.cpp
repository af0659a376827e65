/*
 * Checks a button wrapper's listener handling, and a group flag over three buttons, by tapping
 * buttons in a simulated scene. OneButton joins one engine button to the wrapper and gives it a
 * persistent listener; the tests then add and remove ordinary listeners through the wrapper, tap,
 * and compare the text gathered by Model and by the editor string. The last test builds its own
 * scene and reads the scene's click record instead.
 */
#include <gtest/gtest.h>

#include "ui/AnimationButtonsDino.h"
#include "ui/ComponentButton.h"
#include "ui/UiTestScene.h"

namespace {

struct Model : engine::Lifetime {
    std::string calls;
    void OnAnimationGrowl() { calls += "growl;"; }
    void OnAnimationRun() { calls += "run;"; }
    void OnAnimationWalk() { calls += "walk;"; }
};

// Middle of the button at {400, 900, 200, 200}: 400 + 200 / 2 and 900 + 200 / 2.
constexpr engine::Vector2 AT_BUTTON{500, 1000};

// The persistent listener captures this, so an instance has to stay where it was constructed.
struct OneButton {
    UiTestScene ui;
    ComponentButton wrapped;
    Model model;
    std::string editor;
    OneButton() {
        engine::Button& b = ui.AddButton(*ui.canvas, "button", {400, 900, 200, 200});
        // Drops the recorder that AddButton attached, so ui.clicks stays empty in these tests.
        b.OnClick().RemoveAllListeners();
        b.OnClick().AddPersistentListener(
            engine::Action::Callable([this] { editor += "editor;"; }));
        wrapped._button = &b;
    }
};

TEST(ComponentButtonListeners, RemoveAllKeepsTheEditorWiredOnes) {
    OneButton s;
    s.wrapped.AddListener(engine::Action(&s.model, &Model::OnAnimationGrowl));
    s.ui.Tap(AT_BUTTON);
    EXPECT_EQ(s.editor, "editor;");
    EXPECT_EQ(s.model.calls, "growl;");
    s.wrapped.RemoveAllListeners();
    s.ui.Tap(AT_BUTTON);
    EXPECT_EQ(s.editor, "editor;editor;");
    EXPECT_EQ(s.model.calls, "growl;");
}

TEST(ComponentButtonListeners, RemovesExactPairsOnly) {
    OneButton s;
    Model other;
    s.wrapped.AddListener(engine::Action(&s.model, &Model::OnAnimationRun));
    s.wrapped.AddListener(engine::Action(&s.model, &Model::OnAnimationRun));
    s.wrapped.AddListener(engine::Action(&s.model, &Model::OnAnimationWalk));
    // Never added: another target, another operation.
    s.wrapped.RemoveListener(engine::Action(&other, &Model::OnAnimationRun));
    s.wrapped.RemoveListener(engine::Action(&s.model, &Model::OnAnimationGrowl));
    s.ui.Tap(AT_BUTTON);
    EXPECT_EQ(s.model.calls, "run;run;walk;");  // added twice, runs twice
    // One removal takes out both copies of the pair, not just the first.
    s.wrapped.RemoveListener(engine::Action(&s.model, &Model::OnAnimationRun));
    s.model.calls.clear();
    s.ui.Tap(AT_BUTTON);
    EXPECT_EQ(s.model.calls, "walk;");
    s.model.calls.clear();
    s.wrapped.Invoke();
    EXPECT_EQ(s.model.calls, "walk;");
    // Two taps and one Invoke: Invoke reaches the persistent listener as well.
    EXPECT_EQ(s.editor, "editor;editor;editor;");
}

TEST(ComponentButtonListeners, NotInteractableIgnoresTaps) {
    OneButton s;
    s.wrapped.AddListener(engine::Action(&s.model, &Model::OnAnimationWalk));
    s.wrapped.SetInteractable(false);
    s.ui.Tap(AT_BUTTON);
    EXPECT_EQ(s.model.calls, "");
    s.wrapped.SetInteractable(true);
    s.ui.Tap(AT_BUTTON);
    EXPECT_EQ(s.model.calls, "walk;");
}

TEST(AnimationButtonsDinoSet, ClearingTheGroupsFlagStopsAllThreeWhileTheyStayVisible) {
    UiTestScene ui;
    // The button rectangles below count from this element's corner, so growl's middle is at x 0 +
    // 150 and y 1800 + 100 = 1900.
    engine::SceneObject& content = ui.Element(*ui.canvas, "Content", {0, 1800, 1000, 200});
    AnimationButtonsDino set;
    set._contentCanvasGroup = &ui.AddGroup(content, 1.0f, true, true);
    set._growlButton._button = &ui.AddButton(content, "growl", {0, 0, 300, 200});
    set._runButton._button = &ui.AddButton(content, "run", {350, 0, 300, 200});
    set._walkButton._button = &ui.AddButton(content, "walk", {700, 0, 300, 200});
    const engine::Vector2 growl{150, 1900}, run{500, 1900}, walk{850, 1900};

    set.ContentCanvasGroup()->SetInteractable(false);
    ui.Tap(growl);
    ui.Tap(run);
    ui.Tap(walk);
    EXPECT_EQ(ui.clicks, "");
    EXPECT_FLOAT_EQ(set.ContentCanvasGroup()->CombinedOpacity(), 1.0f);

    set.ContentCanvasGroup()->SetInteractable(true);
    ui.Tap(growl);
    ui.Tap(run);
    ui.Tap(walk);
    EXPECT_EQ(ui.clicks, "growl;run;walk;");
}

}  // namespace
