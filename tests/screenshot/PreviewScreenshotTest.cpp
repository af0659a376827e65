/*
 * Covers the preview side of screenshots: which of two layouts an orientation shows, how the
 * "saved" notification holds and fades, and a separate preview panel that moves on and off the
 * screen. The notification tests call it directly and advance the harness clock, reading the
 * opacity for what the user sees and the inspected "fading" value for whether the routine still
 * runs. One test goes through the save button instead, to check that wiring it again does not add
 * up listeners.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreenshotTestScene.h"
#include "screenshot/PreviewScreenshot.h"
#include "screenshot/PreviewScreenshotController.h"
#include "screenshot/PreviewScreenshotNotificationController.h"

namespace {

using namespace screenshottest;
using engine::ScreenOrientation;

// [SECTION] which layout an orientation shows

struct LayoutCase {
    const char* name;
    ScreenOrientation orientation;
    bool portrait;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the two portrait orientations select the portrait layout. The rest, including AutoRotation
// and Unknown, fall to landscape, so there is no value that leaves both layouts hidden.
const LayoutCase LAYOUT_CASES[] = {
    {"Portrait", ScreenOrientation::Portrait, true},
    {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown, true},
    {"LandscapeLeft", ScreenOrientation::LandscapeLeft, false},
    {"LandscapeRight", ScreenOrientation::LandscapeRight, false},
    {"AutoRotation", ScreenOrientation::AutoRotation, false},
    {"Undetermined", ScreenOrientation::Unknown, false},
};

class PreviewLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PreviewLayout, ShowsTheMatchingLayoutOnly) {
    auto h = Open();
    auto* preview = h->FindComponent<PreviewScreenshotController>("ScreenshotPreviewCanvas");
    // From the other layout, so that both groups must change.
    preview->SetOrientation(GetParam().portrait ? ScreenOrientation::LandscapeLeft
                                                : ScreenOrientation::Portrait);
    preview->SetOrientation(GetParam().orientation);
    auto& portrait = GroupOf(*h, "ScreenshotPreviewPortrait");
    auto& landscape = GroupOf(*h, "ScreenshotPreviewLandscape");
    engine::UiGroupState shown{1.0f, true, true};
    engine::UiGroupState hidden{0.0f, false, false};
    // Gathers opacity and both input flags into one value, so that a layout which is invisible but
    // still takes taps fails the comparison.
    auto own = [](engine::UiGroup& g) {
        return engine::UiGroupState{g.Opacity(), g.Interactable(), g.BlocksInput()};
    };
    EXPECT_EQ(own(portrait), GetParam().portrait ? shown : hidden);
    EXPECT_EQ(own(landscape), GetParam().portrait ? hidden : shown);
}

INSTANTIATE_TEST_SUITE_P(Orientations, PreviewLayout, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the save notification's hold and fade

class SaveNotification : public ::testing::Test {
protected:
    // The two raw pointers refer to objects that live in the harness's scene, so they are valid
    // only as long as h is and that scene stays loaded.
    void SetUp() override {
        h = Open();
        notification = h->FindComponent<PreviewScreenshotNotificationController>(
            "ScreenshotSavedNotification");
        group = &GroupOf(*h, "ScreenshotSavedNotification");
    }
    float Opacity() const { return group->Opacity(); }
    // The routine's state is not visible in the opacity, which is already 0 one frame before the
    // routine ends. A missing "fading" key would make get<bool>() throw instead of reading as
    // false.
    bool Fading() const {
        nlohmann::json p;
        notification->Inspect(p);
        return p["fading"].get<bool>();
    }

    std::unique_ptr<HeadlessHarness> h;
    PreviewScreenshotNotificationController* notification = nullptr;
    engine::UiGroup* group = nullptr;
};

TEST_F(SaveNotification, StartsHiddenAndNeverTakesInput) {
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_FALSE(group->Interactable());
    EXPECT_FALSE(group->BlocksInput());
    // The flags are checked again while it is visible, since showing it must not make it cover the
    // buttons underneath.
    notification->ShowNotification();
    EXPECT_FALSE(group->Interactable());
    EXPECT_FALSE(group->BlocksInput());
}

TEST_F(SaveNotification, HoldsHalfASecondThenFadesLinearlyAndEnds) {
    // Frames of 1/8 s add up exactly, so the fade reaches 0 on a frame and not beside it.
    h->SetFrameTime(0.125);
    notification->ShowNotification();
    EXPECT_EQ(Opacity(), 1.0f) << "at once";
    // The hold: frames at 0.125 .. 0.375 s stay at full opacity; the wait ends at 0.5 s, where
    // the first fade step takes the last frame's 0.125 s off.
    const float expected[] = {1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    // The fade takes half a second, so a frame of 0.125 s removes 0.25: the fourth frame shows
    // 0.75 and the seventh 0. These values are exact in binary, which is why plain equality works.
    for (size_t i = 0; i < std::size(expected); ++i) {
        h->Step();
        EXPECT_EQ(Opacity(), expected[i]) << "frame " << i + 1;
    }
    EXPECT_TRUE(Fading()) << "the routine ends one frame after the opacity reaches 0";
    h->Step();
    EXPECT_FALSE(Fading());
    EXPECT_EQ(Opacity(), 0.0f);
}

TEST_F(SaveNotification, AFrameLongerThanTheFadeEndsIt) {
    notification->ShowNotification();
    h->StepSeconds(0.5);  // the hold
    float partway = Opacity();
    EXPECT_LT(partway, 1.0f);
    // One frame is now longer than the whole fade, so the step takes off more than is left. The
    // opacity has to stop at 0 and not go negative.
    h->SetFrameTime(PreviewScreenshotNotificationController::HIDE_TIME + 0.1);
    h->Step();
    EXPECT_EQ(Opacity(), 0.0f);
    h->Step();
    EXPECT_FALSE(Fading());
}

struct RestartCase {
    const char* name;
    double secondPressAt;  // seconds after the first
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

// The hold runs from 0 to 0.5 s and the fade from there to 1.0 s, so the three presses land in the
// hold, in the fade and after the end.
const RestartCase RESTART_CASES[] = {
    {"DuringTheHold", 0.25}, {"DuringTheFade", 0.75}, {"AfterItEnded", 1.5}};

class SaveNotificationRestart : public SaveNotification,
                                public ::testing::WithParamInterface<RestartCase> {};

TEST_P(SaveNotificationRestart, ASecondPressStartsOverAtFullOpacity) {
    notification->ShowNotification();
    h->StepSeconds(GetParam().secondPressAt);
    notification->ShowNotification();
    EXPECT_EQ(Opacity(), 1.0f);
    // Still inside the new hold of 0.5 s. If the first routine were running on, a second press at
    // 0.25 s would put it at 0.70 s by now, and its fade would show.
    h->StepSeconds(0.45);
    EXPECT_EQ(Opacity(), 1.0f) << "the hold starts over";
    // Brings the total to 1.10 s since the second press, just past the hold and the fade together.
    h->StepSeconds(0.65);
    EXPECT_EQ(Opacity(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Presses, SaveNotificationRestart, ::testing::ValuesIn(RESTART_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveNotification, RewiringTheSaveButtonsShowsItOncePerPress) {
    auto* preview = h->FindComponent<PreviewScreenshotController>("ScreenshotPreviewCanvas");
    int saves = 0;
    for (int i = 0; i < 3; ++i) {
        // Removing and adding in pairs leaves the same two listeners after three rounds: the last
        // action and the notification. If the older actions stayed on, one press would raise saves
        // to 3.
        preview->SaveButtonRemoveAllListeners();
        preview->SaveButtonAddListener(engine::Action::Callable([&] { ++saves; }));
    }
    auto* button = h->FindComponent<engine::Button>("ScreenshotLandscapeSaveButton");
    ASSERT_EQ(button->OnClick().CodeAddedCount(), 2u);
    button->OnClick().Invoke();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Opacity(), 1.0f);
    // The single removal takes the notification off with the action.
    engine::Action notify(notification, &PreviewScreenshotNotificationController::ShowNotification);
    preview->SaveButtonRemoveListener(notify);
    EXPECT_EQ(button->OnClick().CodeAddedCount(), 1u);
}

// [SECTION] the standalone preview panel

TEST(PreviewScreenshotPanel, MovesOnAndOffScreenAndPlaysTheShutter) {
    auto h = Open();
    engine::SceneObject& object = h->GetEngine().CreateObject("TestPreviewPanel");
    auto& rect = object.AddComponent<engine::RectTransform>();
    auto& image = object.AddComponent<engine::ImageWidget>();
    auto& player = object.AddComponent<engine::AudioPlayer>();
    auto& panel = object.AddComponent<PreviewScreenshot>();
    // The object is built in code and not loaded from a scene, so its references have to be filled
    // in by hand before the panel is used.
    panel._meRect = &rect;
    panel._imageWithRect = &image;
    panel._audioOnCamera = &player;
    // 4410 mono samples at 44100 Hz make a clip of 0.1 s, so the test needs no asset file.
    panel._cameraShot =
        engine::SoundClip::FromSamples("shot", std::vector<float>(4410, 0.1f), 1, 44100);
    auto texture = std::make_shared<engine::ImageTexture>(4, 2);
    panel.ShowPreview(texture);
    // Anchors from (0, 0) to (1, 1) fill the parent. Hiding moves them to (1, 1) and (2, 2), which
    // keeps the size but puts the panel just outside the parent's corner.
    EXPECT_EQ(rect.AnchorMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(rect.AnchorMax(), (engine::Vector2{1, 1}));
    EXPECT_EQ(image.Texture(), texture);
    // The operation is looked up by its name as a string, so renaming it would break this at run
    // time and not when compiling.
    EXPECT_TRUE(panel.CallOperation("HidePreview"));
    EXPECT_EQ(rect.AnchorMin(), (engine::Vector2{1, 1}));
    EXPECT_EQ(rect.AnchorMax(), (engine::Vector2{2, 2}));
    EXPECT_TRUE(panel.CallOperation("PlaySound"));
    EXPECT_TRUE(player.IsPlaying());
}

}  // namespace
