/*
 * Drives simulated touches through the UI and checks which buttons' click listeners ran, mostly
 * from the text that UiTestScene records. A table case changes the common screen, then presses and
 * releases with one engine frame after each, so a click depends on the state in both frames. The
 * later tests change state between press and release, use two fingers, throw from a listener,
 * rebind listeners during a click, and follow the hovered element kept for the debug outline.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "engine/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "ui/CanvasGroupSetActive.h"
#include "ui/UiTestScene.h"

namespace {

using engine::Rect;
using engine::Vector2;

// Every case starts from the same screen: a full-screen "Back" button, and in front of it a
// "Panel" (with a UI group, shown) holding a "Front" button in the middle of the screen.
struct Screen {
    UiTestScene ui;
    engine::Button* back = nullptr;
    engine::SceneObject* panel = nullptr;
    engine::UiGroup* panelGroup = nullptr;
    engine::Button* front = nullptr;

    Screen() {
        // Order of creation matters: back comes first, so the panel made after it on the same
        // canvas lies in front.
        back = &ui.AddButton(*ui.canvas, "back", {0, 0, 1000, 2000});
        panel = &ui.Element(*ui.canvas, "Panel", {0, 0, 1000, 2000});
        panelGroup = &ui.AddGroup(*panel, 1.0f, true, true);
        front = &ui.AddButton(*panel, "front", {400, 900, 200, 200});
    }
};

constexpr Vector2 CENTRE{500, 1000};
constexpr Vector2 ASIDE{100, 100};  // on Back only

struct TapCase {
    const char* name;
    // Runs on the finished screen before the press. An element it adds comes last among its
    // siblings and so lies in front of them.
    std::function<void(Screen&)> arrange;
    Vector2 press;
    Vector2 release;
    // An empty string means that the tap clicked no recording button, not even one lying behind.
    const char* clicks;
    friend void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }
};

// Front covers (400, 900) to (600, 1100). ReleaseInsideTheSameButtonClicks moves the finger 180
// pixels along both axes and still clicks, since both points lie in that rectangle.
const TapCase kTapCases[] = {
    {"FrontTakesTheTap", [](Screen&) {}, CENTRE, CENTRE, "front;"},
    {"BackTakesATapBesideFront", [](Screen&) {}, ASIDE, ASIDE, "back;"},
    {"ReleaseOnAnotherButtonClicksNothing", [](Screen&) {}, CENTRE, ASIDE, ""},
    {"ReleaseInsideTheSameButtonClicks", [](Screen&) {}, {410, 910}, {590, 1090}, "front;"},
    {"LaterSiblingIsInFront",
     [](Screen& s) {
         s.ui.AddButton(*s.panel, "later", {450, 950, 100, 100});
     },
     CENTRE, CENTRE, "later;"},
    {"ChildIsInFrontOfItsParent",
     [](Screen& s) {
         // The position counts from front's corner: 400 + 50 and 900 + 50. The click goes to the
         // child alone and is not passed on to its parent.
         s.ui.AddButton(s.front->Object(), "child", {50, 50, 100, 100});
     },
     CENTRE, CENTRE, "child;"},
    {"IconInsideAButtonPassesTheTapToIt",
     [](Screen& s) {
         // The icon has an image but no Button, so the click belongs to the button above it in the
         // tree.
         s.ui.Element(s.front->Object(), "Icon", {50, 50, 100, 100})
             .AddComponent<engine::ImageWidget>();
     },
     CENTRE, CENTRE, "front;"},
    {"NonInteractableBlockingGroupSwallows",
     [](Screen& s) { s.panelGroup->SetInteractable(false); }, CENTRE, CENTRE, ""},
    {"HiddenGroupLetsTapsThrough", [](Screen& s) { CanvasGroupSetActive(*s.panelGroup, false); },
     CENTRE, CENTRE, "back;"},
    {"ShownAgainTakesTapsAgain",
     [](Screen& s) {
         CanvasGroupSetActive(*s.panelGroup, false);
         // Showing has to undo everything that hiding did to input; otherwise the result would be
         // "back;" or nothing.
         CanvasGroupSetActive(*s.panelGroup, true);
     },
     CENTRE, CENTRE, "front;"},
    {"NonBlockingGroupLetsTapsThrough", [](Screen& s) { s.panelGroup->SetBlocksInput(false); },
     CENTRE, CENTRE, "back;"},
    {"TransparentGroupStillBlocks", [](Screen& s) { s.panelGroup->SetOpacity(0.0f); }, CENTRE,
     CENTRE, "front;"},
    {"NonInteractableButtonSwallows", [](Screen& s) { s.front->SetInteractable(false); }, CENTRE,
     CENTRE, ""},
    {"GroupAboveEverythingGatesAll",
     [](Screen& s) { s.ui.AddGroup(*s.ui.canvas, 1.0f, false, true); }, ASIDE, ASIDE, ""},
    {"PictureInFrontCatchesTheTap",
     [](Screen& s) {
         // No button lies above this image in the tree, so the tap ends here instead of falling
         // through to front.
         s.ui.Element(*s.ui.canvas, "Cover", {0, 0, 1000, 2000})
             .AddComponent<engine::ImageWidget>();
     },
     CENTRE, CENTRE, ""},
    {"DecorationInFrontLetsTheTapThrough",
     [](Screen& s) {
         s.ui.Element(*s.ui.canvas, "Cover", {0, 0, 1000, 2000})
             .AddComponent<engine::ImageWidget>()
             .SetRaycastTarget(false);
     },
     CENTRE, CENTRE, "front;"},
    {"LabelInFrontLetsTheTapThrough",
     [](Screen& s) {
         s.ui.Element(*s.ui.canvas, "Caption", {0, 0, 1000, 2000})
             .AddComponent<engine::TextLabel>();
     },
     CENTRE, CENTRE, "front;"},
    {"InactiveObjectIsSkipped", [](Screen& s) { s.front->Object().SetActive(false); }, CENTRE,
     CENTRE, "back;"},
    {"TurnedButtonIsHitWhereItIsDrawn",
     [](Screen& s) {
         // Turned about its middle (500, 1000), the bar covers x 490 to 510 and y 800 to 1200. The
         // tap at y 820 is outside its unturned rectangle and above front, so ignoring the
         // rotation would click back.
         engine::Button& bar = s.ui.AddButton(*s.panel, "bar", {300, 990, 400, 20});
         bar.Object().GetTransform().Rotate({0, 0, 1}, 90.0f);
     },
     {500, 820},
     {500, 820},
     "bar;"},
};

class TapDelivery : public testing::TestWithParam<TapCase> {};

TEST_P(TapDelivery, ReachesTheRightButton) {
    const TapCase& c = GetParam();
    Screen s;
    c.arrange(s);
    s.ui.Press(c.press);
    s.ui.Release(c.release);
    EXPECT_EQ(s.ui.clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Table, TapDelivery, testing::ValuesIn(kTapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] timing of a tap

TEST(TapTiming, AButtonThatStopsTakingTapsBeforeTheReleaseIsNotClicked) {
    Screen s;
    s.ui.Press(CENTRE);
    EXPECT_TRUE(s.ui.ui->IsPressed(*s.front));
    // The press has already been accepted; the group's state must be checked again at the release
    // for the click to be dropped.
    s.panelGroup->SetInteractable(false);
    s.ui.Release(CENTRE);
    EXPECT_EQ(s.ui.clicks, "");
    EXPECT_FALSE(s.ui.ui->IsPressed(*s.front));
}

TEST(TapTiming, ThePressSeesTheButtonAsItWasWhenTheFingerWentDown) {
    Screen s;
    s.panelGroup->SetInteractable(false);
    // No button is held after this press, so enabling the group before the release comes too late.
    s.ui.Press(CENTRE);  // swallowed
    s.panelGroup->SetInteractable(true);
    s.ui.Release(CENTRE);
    EXPECT_EQ(s.ui.clicks, "");
    s.ui.Tap(CENTRE);
    EXPECT_EQ(s.ui.clicks, "front;");
}

TEST(TapTiming, TwoFingersClickTwoButtons) {
    Screen s;
    s.ui.engine->GetInput().InjectTouchDown(0, CENTRE);
    s.ui.engine->GetInput().InjectTouchDown(1, ASIDE);
    s.ui.Step();
    // Finger 1 is lifted first, yet finger 0's button is expected first in the record; both
    // releases fall in the same frame.
    s.ui.engine->GetInput().InjectTouchUp(1, ASIDE);
    s.ui.engine->GetInput().InjectTouchUp(0, CENTRE);
    s.ui.Step();
    EXPECT_EQ(s.ui.clicks, "front;back;");
}

TEST(TapTiming, AListenerThatThrowsIsLoggedAndTheFrameGoesOn) {
    Screen s;
    // Added after the recorder, so "front;" is already noted when this throws.
    s.front->OnClick().AddListener(
        engine::Action::Callable([]() -> void { throw std::runtime_error("boom"); }));
    s.ui.Tap(CENTRE);
    EXPECT_EQ(s.ui.clicks, "front;");
    EXPECT_TRUE(s.ui.engine->GetLog().Contains("boom"));
    s.ui.Tap(ASIDE);
    EXPECT_EQ(s.ui.clicks, "front;back;");
}

// [SECTION] listeners changed by a click

struct Rebinder : engine::Lifetime {
    engine::Button* button = nullptr;
    std::string calls;
    // Replaces itself while its own click is still being delivered. A persistent listener outlives
    // RemoveAllListeners and keeps running before the rebound one.
    void First() {
        calls += "first;";
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener(engine::Action(this, &Rebinder::Second));
    }
    void Second() {
        calls += "second;";
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener(engine::Action(this, &Rebinder::First));
    }
};

TEST(TapListeners, ARebindDuringAClickTakesEffectFromTheNextTap) {
    Screen s;
    Rebinder r;
    r.button = s.front;
    // This also removes the scene's recorder, so r.calls is the record to read here.
    s.front->OnClick().RemoveAllListeners();
    s.front->OnClick().AddPersistentListener(
        engine::Action::Callable([&] { r.calls += "editor;"; }));
    s.front->OnClick().AddListener(engine::Action(&r, &Rebinder::First));
    s.ui.Tap(CENTRE);
    // Second was added during this tap but must not run in it; the next tap runs Second, which
    // puts First back for the third.
    EXPECT_EQ(r.calls, "editor;first;");
    s.ui.Tap(CENTRE);
    s.ui.Tap(CENTRE);
    EXPECT_EQ(r.calls, "editor;first;editor;second;editor;first;");
}

// [SECTION] debug outline

TEST(UiDebugOutline, KeepsTheElementUnderThePointer) {
    Screen s;
    s.ui.Step();
    EXPECT_EQ(s.ui.ui->HoveredElement(), nullptr);  // off: nothing kept
    s.ui.ui->SetOutlineHovered(true);
    s.ui.ui->SetPointer(ASIDE);
    s.ui.Step();
    ASSERT_NE(s.ui.ui->HoveredElement(), nullptr);
    EXPECT_EQ(s.ui.ui->HoveredElement()->Object().Name(), "back");
    s.ui.Press(CENTRE);  // a finger moves the pointer
    ASSERT_NE(s.ui.ui->HoveredElement(), nullptr);
    EXPECT_EQ(s.ui.ui->HoveredElement()->Object().Name(), "front");
    s.ui.ui->SetOutlineHovered(false);
    // Release also runs a frame, and with the outline off that frame must clear the kept element.
    s.ui.Release(CENTRE);
    EXPECT_EQ(s.ui.ui->HoveredElement(), nullptr);
}

}  // namespace
