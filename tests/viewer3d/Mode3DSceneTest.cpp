#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/ui/TextLabel.h"
#include "scenes/SceneCatalogue.h"
#include "ui/CanvasGroupSetActive.h"
#include "viewer3d/Viewer3dTestKit.h"

// The 3D scene as a user meets it: which dinosaur shows for each menu choice, what its buttons,
// a drag, a pinch and the back button and key do.

namespace {

using namespace viewer3dtest;

// [SECTION] the choice

struct ChoiceCase {
    const char* name;
    Menu choice;
    bool throughMenu;    // opened by the menu's button, else directly
    const char* shown;   // the model shown
    const char* hidden;  // the other
    bool tRexFacts;      // which facts the carousel shows
    bool dragTurns;      // whether a drag turns the shown model
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

const ChoiceCase kChoices[] = {
    {"ModelOneThroughMenu", Menu::ModelOne, true, "TRex", "Spinosaurus", true, true},
    {"ModelTwoThroughMenu", Menu::ModelTwo, true, "Spinosaurus", "TRex", false, true},
    // The scene opened without the menu's choice: the Spinosaurus, but nothing turns.
    {"NoChoiceOpenedDirectly", Menu::Default, false, "Spinosaurus", "TRex", false, false},
    {"ARChoiceOpenedDirectly", Menu::AR, false, "Spinosaurus", "TRex", false, false},
};

class Mode3DChoice : public testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override {
        const ChoiceCase& c = GetParam();
        _h = Launched();
        if (c.throughMenu) {
            OpenThroughMenu(*_h, c.choice);
        } else {
            OpenDirectly(*_h, c.choice);
        }
        ASSERT_EQ(_h->ActiveSceneName(), "Mode3D");
        ASSERT_EQ(MenuData::currentItem, c.choice);
    }
    std::unique_ptr<HeadlessHarness> _h;
};

TEST_P(Mode3DChoice, ShowsTheChosenModelWithItsFactsInLandscape) {
    const ChoiceCase& c = GetParam();
    EXPECT_TRUE(Object(*_h, c.shown).ActiveInHierarchy());
    EXPECT_FALSE(Object(*_h, c.hidden).ActiveInHierarchy());
    EXPECT_EQ(_h->GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::LandscapeLeft);

    Mode3DSceneController& controller = Controller(*_h);
    const auto& facts = c.tRexFacts ? controller.TRexFacts() : controller.SpinosaurusFacts();
    EXPECT_EQ(_h->FindComponent<engine::TextLabel>("Mode3DFactText")->Text(), facts[0]);
    EXPECT_EQ(_h->FindComponent<FactsViewController>("Mode3DFacts")->CurrentIndex(), 0);
    ASSERT_NE(controller.AudioSource(), nullptr);
    EXPECT_EQ(&controller.AudioSource()->Object(), &Object(*_h, c.shown));
}

TEST_P(Mode3DChoice, ButtonsDriveTheShownModelOnly) {
    const ChoiceCase& c = GetParam();
    struct Press {
        const char* button;
        const char* state;
    };
    for (Press press : {Press{"Mode3DGrowlButton", "Growl"}, Press{"Mode3DRunButton", "Run"},
                        Press{"Mode3DWalkButton", "Walk"}}) {
        SCOPED_TRACE(press.button);
        auto* button = _h->FindComponent<engine::Button>(press.button);
        ASSERT_NE(button, nullptr);
        // One listener of ours, on the shown model's component.
        ASSERT_EQ(button->OnClick().CodeAdded().size(), 1u);
        EXPECT_EQ(button->OnClick().CodeAdded()[0].TargetAddress(),
                  Object(*_h, c.shown).GetComponent<TrackerComponentBase>());
        ASSERT_TRUE(_h->TapObject(press.button));
        _h->Step();  // the animation step takes the trigger
        EXPECT_EQ(Animator(*_h, c.shown).CurrentStateName(), press.state);
        EXPECT_TRUE(Animator(*_h, c.hidden).SetTriggers().empty());
        EXPECT_EQ(Animator(*_h, c.hidden).CurrentStateName(), "Idle");
    }
}

TEST_P(Mode3DChoice, ADragTurnsTheShownModelOnlyForAMenuChoice) {
    const ChoiceCase& c = GetParam();
    engine::Quaternion shown = Object(*_h, c.shown).GetTransform().LocalRotation();
    engine::Quaternion hidden = Object(*_h, c.hidden).GetTransform().LocalRotation();
    engine::Vector2 p = ScreenCenter(*_h);
    _h->TouchDown(0, p);
    _h->Step();
    for (int i = 1; i <= 10; ++i) {
        _h->TouchMove(0, p + engine::Vector2(30.0f * i, 0.0f));
        _h->Step();
    }
    _h->TouchUp(0, p + engine::Vector2(300.0f, 0.0f));
    _h->Step();
    float turn = TurnAboutUp(shown, Object(*_h, c.shown).GetTransform().LocalRotation());
    EXPECT_NEAR(turn, c.dragTurns ? -10.0f : 0.0f, 1e-3f);
    EXPECT_NEAR(TurnAboutUp(hidden, Object(*_h, c.hidden).GetTransform().LocalRotation()), 0.0f,
                1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Choices, Mode3DChoice, testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the one-finger turn

struct TurnCase {
    const char* name;
    double frameTime;
    float timeScale;
    // Fingers down at the screen's centre (plus a spacing) in one frame, then finger 0 (and,
    // with two fingers, finger 1 likewise) moved by `move` in the next.
    int fingers;
    engine::Vector2 move;
    float expectedDegrees;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

const TurnCase kTurns[] = {
    // 30 px × 2 degrees per px per s × 1/60 s.
    {"ThirtyPixelsRightInASixtiethTurnsMinusOne", 1.0 / 60.0, 1.0f, 1, {30, 0}, -1.0f},
    {"LeftTurnsTheOtherWay", 1.0 / 60.0, 1.0f, 1, {-30, 0}, 1.0f},
    {"TheVerticalPartIsIgnored", 1.0 / 60.0, 1.0f, 1, {30, 200}, -1.0f},
    {"AStraightVerticalDragTurnsNothing", 1.0 / 60.0, 1.0f, 1, {0, 200}, 0.0f},
    {"ALongerFrameTurnsFurther", 1.0 / 30.0, 1.0f, 1, {30, 0}, -2.0f},
    {"TheTurnRunsOnScaledTime", 1.0 / 60.0, 0.5f, 1, {30, 0}, -0.5f},
    {"AFingerHeldStillTurnsNothing", 1.0 / 60.0, 1.0f, 1, {0, 0}, 0.0f},
    {"TwoFingersTurnNothing", 1.0 / 60.0, 1.0f, 2, {30, 0}, 0.0f},
};

class Mode3DTurn : public testing::TestWithParam<TurnCase> {};

TEST_P(Mode3DTurn, TurnsByDragTimesSensitivityTimesFrameTime) {
    const TurnCase& c = GetParam();
    auto h = Launched();
    OpenThroughMenu(*h, Menu::ModelOne);
    h->SetFrameTime(c.frameTime);
    h->GetEngine().GetTime().SetTimeScale(c.timeScale);
    engine::Transform& model = Object(*h, "TRex").GetTransform();
    engine::Quaternion before = model.LocalRotation();

    engine::Vector2 p = ScreenCenter(*h);
    const engine::Vector2 spacing{0.0f, 150.0f};
    for (int f = 0; f < c.fingers; ++f) {
        h->TouchDown(f, p + spacing * static_cast<float>(f));
    }
    h->Step();
    for (int f = 0; f < c.fingers; ++f) {
        h->TouchMove(f, p + spacing * static_cast<float>(f) + c.move);
    }
    h->Step(3);  // the move, then the finger resting there

    float tilt = 0.0f;
    EXPECT_NEAR(TurnAboutUp(before, model.LocalRotation(), &tilt), c.expectedDegrees, 1e-3f);
    EXPECT_NEAR(tilt, 0.0f, 1e-6f) << "the turn is about the model's own up axis only";
    EXPECT_EQ(model.LocalPosition(), engine::Vector3(0.0f));
}

INSTANTIATE_TEST_SUITE_P(Table, Mode3DTurn, testing::ValuesIn(kTurns),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] loudness from the field of view

struct LoudnessCase {
    const char* name;
    float fieldOfView;
    float volume;
};

void PrintTo(const LoudnessCase& c, std::ostream* os) {
    *os << c.name;
}

const LoudnessCase kLoudness[] = {
    {"Fov10IsFull", 10.0f, 1.0f},           {"Fov20IsFull", 20.0f, 1.0f},
    {"Fov30IsThreeQuarters", 30.0f, 0.75f}, {"Fov40IsHalf", 40.0f, 0.5f},
    {"Fov60IsHeldAtHalf", 60.0f, 0.5f},
};

class Mode3DLoudness : public testing::TestWithParam<LoudnessCase> {};

TEST_P(Mode3DLoudness, FollowsTheMainCamerasFieldOfView) {
    const LoudnessCase& c = GetParam();
    for (Menu choice : {Menu::ModelOne, Menu::ModelTwo}) {
        SCOPED_TRACE(MenuName(choice));
        auto h = Launched();
        OpenThroughMenu(*h, choice);
        engine::AudioPlayer* audio = Controller(*h).AudioSource();
        ASSERT_NE(audio, nullptr);
        MainCamera(*h).SetFieldOfView(c.fieldOfView);
        h->Step();
        EXPECT_NEAR(audio->Volume(), c.volume, 1e-5f);
        // The hidden model's player is never touched.
        const char* hidden = choice == Menu::ModelOne ? "Spinosaurus" : "TRex";
        EXPECT_FLOAT_EQ(Object(*h, hidden).GetComponent<engine::AudioPlayer>()->Volume(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Mode3DLoudness, testing::ValuesIn(kLoudness),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped scene, changed the way an editor might leave it so that the chosen model (the
// Tyrannosaurus) has no audio player the set-up can find; every player starts at volume 0.9.
struct SilentCase {
    const char* name;
    std::function<void(engine::Scene&, Mode3DSceneController&)> change;
};

void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

const SilentCase kSilent[] = {
    // Its model component on a bare object with no player.
    {"NoPlayerAtAll",
     [](engine::Scene& scene, Mode3DSceneController& controller) {
         controller._menuItemOne = &scene.CreateObject("SilentTRex").AddComponent<TRexComponent>();
     }},
    // The model stored inactive: its player is there, but the search runs over active objects
    // before the set-up shows the model.
    {"ModelStoredInactive",
     [](engine::Scene& scene, Mode3DSceneController&) { scene.Find("TRex")->SetActive(false); }},
};

class Mode3DLoudnessWithoutPlayer : public testing::TestWithParam<SilentCase> {};

TEST_P(Mode3DLoudnessWithoutPlayer, LeavesEveryVolumeUntouched) {
    const SilentCase& c = GetParam();
    auto h = Launched();
    int index = h->GetEngine().GetScenes().Register("Mode3DSilent", [&c](engine::Scene& scene) {
        BuildMode3DScene(scene);
        c.change(scene,
                 *scene.Find("Mode3DSceneController")->GetComponent<Mode3DSceneController>());
        for (engine::SceneObject* o : scene.AllObjects()) {
            for (auto* player : o->GetComponents<engine::AudioPlayer>()) {
                player->SetVolume(0.9f);
            }
        }
    });
    MenuData::currentItem = Menu::ModelOne;
    h->GetEngine().GetScenes().LoadAsync(index);
    Settle(*h);
    Mode3DSceneController& controller = Controller(*h);
    EXPECT_EQ(controller.AudioSource(), nullptr);
    EXPECT_TRUE(controller._menuItemOne->Object().ActiveInHierarchy()) << "shown all the same";
    EXPECT_FALSE(Object(*h, "Spinosaurus").ActiveInHierarchy());
    for (float fov : {10.0f, 30.0f, 60.0f}) {
        MainCamera(*h).SetFieldOfView(fov);
        h->Step();
        for (engine::SceneObject* o : h->GetEngine().GetScenes().ActiveScene()->AllObjects()) {
            for (auto* player : o->GetComponents<engine::AudioPlayer>()) {
                EXPECT_FLOAT_EQ(player->Volume(), 0.9f) << o->Name() << " at fov " << fov;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Mode3DLoudnessWithoutPlayer, testing::ValuesIn(kSilent),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the two-finger zoom

// Fingers 0 and 1 on a horizontal line through the screen's centre, `from` pixels apart, moved
// apart or together in `frames` even steps until `to` apart; calls `each` after every frame.
void Pinch(HeadlessHarness& h, float from, float to, int frames,
           const std::function<void()>& each) {
    engine::Vector2 c = ScreenCenter(h);
    h.TouchDown(0, c - engine::Vector2(from * 0.5f, 0.0f));
    h.TouchDown(1, c + engine::Vector2(from * 0.5f, 0.0f));
    h.Step();
    for (int i = 1; i <= frames; ++i) {
        float d = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
        h.TouchMove(0, c - engine::Vector2(d * 0.5f, 0.0f));
        h.TouchMove(1, c + engine::Vector2(d * 0.5f, 0.0f));
        h.Step();
        each();
    }
    h.TouchUp(0, c - engine::Vector2(to * 0.5f, 0.0f));
    h.TouchUp(1, c + engine::Vector2(to * 0.5f, 0.0f));
    h.Step();
}

TEST(Mode3DPinch, MovesTheFieldOfViewWithinItsLimitsAndTheLoudnessWithIt) {
    auto h = Launched();
    OpenThroughMenu(*h, Menu::ModelOne);
    engine::Camera& camera = MainCamera(*h);
    engine::AudioPlayer& audio = *Controller(*h).AudioSource();
    engine::Transform& model = Object(*h, "TRex").GetTransform();
    engine::Quaternion rest = model.LocalRotation();
    const float start = camera.FieldOfView();
    ASSERT_GT(start, 20.0f);
    ASSERT_LT(start, 60.0f);

    auto loudnessFollows = [&] {
        ASSERT_GE(camera.FieldOfView(), 20.0f);
        ASSERT_LE(camera.FieldOfView(), 60.0f);
        float expected = std::max(0.5f, 1.0f - (camera.FieldOfView() - 20.0f) / 40.0f);
        ASSERT_NEAR(audio.Volume(), expected, 1e-5f) << "at fov " << camera.FieldOfView();
    };
    // Spreading the fingers to twice their distance halves the field of view.
    Pinch(*h, 300.0f, 600.0f, 10, loudnessFollows);
    EXPECT_NEAR(camera.FieldOfView(), start * 0.5f, 1e-3f);
    // Spreading far beyond stops at 20°, full loudness.
    Pinch(*h, 200.0f, 1200.0f, 20, loudnessFollows);
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 20.0f);
    EXPECT_FLOAT_EQ(audio.Volume(), 1.0f);
    // Pinching far in stops at 60°, half loudness.
    Pinch(*h, 1200.0f, 100.0f, 20, loudnessFollows);
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(audio.Volume(), 0.5f);

    EXPECT_NEAR(TurnAboutUp(rest, model.LocalRotation()), 0.0f, 1e-6f) << "two fingers never turn";
}

// [SECTION] leaving the scene

struct BackCase {
    const char* name;
    std::function<void(HeadlessHarness&)> leave;
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

const BackCase kBacks[] = {
    {"BackButton", [](HeadlessHarness& h) { ASSERT_TRUE(h.TapObject("Mode3DBackButton")); }},
    {"BackKey", [](HeadlessHarness& h) { h.PressBack(); }},
};

class Mode3DBack : public testing::TestWithParam<BackCase> {};

TEST_P(Mode3DBack, LoadsTheMenuWhichResetsTheChoice) {
    auto h = Launched();
    OpenThroughMenu(*h, Menu::ModelOne);
    GetParam().leave(*h);
    Settle(*h);
    EXPECT_EQ(h->ActiveSceneName(), "Menu");
    EXPECT_EQ(h->LastRequestedScene(), static_cast<int>(Scene::Menu));
    EXPECT_EQ(MenuData::currentItem, Menu::Default);
    EXPECT_EQ(h->GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::Portrait);

    // Opened again without the menu's buttons: the Spinosaurus, from its first fact.
    OpenDirectly(*h, MenuData::currentItem);
    EXPECT_TRUE(Object(*h, "Spinosaurus").ActiveInHierarchy());
    EXPECT_FALSE(Object(*h, "TRex").ActiveInHierarchy());
    EXPECT_EQ(h->FindComponent<engine::TextLabel>("Mode3DFactText")->Text(),
              Controller(*h).SpinosaurusFacts()[0]);
}

INSTANTIATE_TEST_SUITE_P(Ways, Mode3DBack, testing::ValuesIn(kBacks),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the page

bool Below(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
    for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

TEST(Mode3DPage, EveryControlSitsInTheOneGroupTheScreenshotHides) {
    auto h = Launched();
    OpenThroughMenu(*h, Menu::ModelOne);
    engine::SceneObject& page = Object(*h, "Mode3DPage");
    auto* group = page.GetComponent<engine::UiGroup>();
    ASSERT_NE(group, nullptr);
    // The screenshot preview's own buttons lie outside the page: they show while it is hidden.
    engine::SceneObject& preview = Object(*h, "ScreenshotPreviewCanvas");
    std::vector<engine::Button*> buttons;
    for (engine::SceneObject* o : h->GetEngine().GetScenes().ActiveScene()->AllObjects()) {
        if (Below(*o, preview)) {
            continue;
        }
        if (auto* b = o->GetComponent<engine::Button>()) {
            EXPECT_TRUE(Below(*o, page)) << o->Name();
            EXPECT_TRUE(b->AcceptsTaps()) << o->Name();
            buttons.push_back(b);
        }
    }
    EXPECT_EQ(buttons.size(), 7u) << "back, photo, growl, run, walk and the two arrows";

    CanvasGroupSetActive(*group, false);
    for (engine::Button* b : buttons) {
        EXPECT_FALSE(b->AcceptsTaps()) << b->Object().Name();
        EXPECT_FLOAT_EQ(engine::UiGroup::StateOf(b->Object()).opacity, 0.0f);
    }
    engine::Vector2 arrow = apptest::RectOf(*h, "Mode3DFactsRightButton").Center();
    EXPECT_EQ(h->ObjectAt(arrow), nullptr) << "taps pass through the hidden page";
    CanvasGroupSetActive(*group, true);
    EXPECT_EQ(h->ObjectAt(arrow), h->Find("Mode3DFactsRightButton"));
}

}  // namespace
