/*
 * Drives the AR screen of the running app without a display and checks what a user would see:
 * dinosaurs, buttons, hint, captions, help overlay and layouts. A test opens the screen through
 * the fixture, scripts which cards the tracking system reports, steps frames so the app can react,
 * then reads the state of named scene objects. Whether the help was seen before must be settled
 * before the scene opens. Results are read after a step because scripted cards, touches and turns
 * take effect as frames run. GoogleTest builds a new fixture object for each test.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "ar/FaceTheViewer.h"
#include "ar/ImageTrackerController.h"
#include "ar/ModeARSceneController.h"
#include "ar/NoCardHint.h"
#include "ar/TutorialControll.h"
#include "engine/Collider.h"
#include "engine/Preferences.h"
#include "engine/animation/AnimationController.h"
#include "engine/model/MeshComponent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "services/RecordingDocumentService.h"
#include "tracking/ScriptedTracking.h"
#include "tracking/scene/CameraBackgroundComponent.h"
#include "tracking/scene/ImageTargetComponent.h"
#include "ui/SoundCaption.h"

namespace {

using engine::Vector3;

// Three actions in two layouts. The tests loop over all six because a card binds the buttons of
// both layouts, whichever one is on the screen.
const char* const kAnimationButtons[] = {
    "ARPortraitGrowlButton",  "ARPortraitRunButton",  "ARPortraitWalkButton",
    "ARLandscapeGrowlButton", "ARLandscapeRunButton", "ARLandscapeWalkButton",
};

// A pose at eye height facing the camera, in metres with the viewer at the origin: CardAt(0.02f,
// -0.3f) is 2 cm to the side and 30 cm in front.
glm::mat4 CardAt(float x, float z) {
    return tracking::ScriptedTracking::FacingCamera({x, 0.0f, z});
}

// The whole app, headless, opened at the AR scene with the scripted tracking system.
class ARScene : public testing::Test {
protected:
    // The flag goes in after the first step and before the scene opens, so the AR scene finds it
    // when it decides whether to show the help. The preference is left untouched for a first
    // visit.
    void Open(bool tutorialSeen = true) {
        h.Step();
        if (tutorialSeen) {
            h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
        }
        // The qualification is needed: inside the class a plain Open would find this method, not
        // the helper in apptest.
        apptest::Open(h, Scene::ModeAR);
    }
    // The cast is to a reference, so running on any other tracking system throws std::bad_cast
    // instead of handing back a null pointer.
    tracking::ScriptedTracking& Tracking() {
        return dynamic_cast<tracking::ScriptedTracking&>(h.Tracking());
    }
    // The lookup result is dereferenced at once, so the name must belong to a button in the scene
    // now open.
    engine::Button& ButtonOf(const std::string& name) {
        return *h.FindComponent<engine::Button>(name);
    }
    engine::AnimationController& Animator(const char* model) {
        return *h.FindComponent<engine::AnimationController>(model);
    }
    // Every renderer and collider on the target object and below it.
    std::vector<bool> Switches(const std::string& target) {
        std::vector<bool> out;
        engine::SceneObject* o = h.Find(target);
        for (auto* m : o->GetComponentsInChildren<engine::MeshComponent>(true)) {
            out.push_back(m->IsEnabled());
        }
        for (auto* c : o->GetComponentsInChildren<engine::Collider>(true)) {
            out.push_back(c->IsEnabled());
        }
        return out;
    }
    // The list must not be empty, since all_of is true for an empty range and a target without any
    // renderer or collider would pass. A half-switched target, say {true, false}, fails for on and
    // for off alike.
    bool AllSwitched(const std::string& target, bool on) {
        std::vector<bool> s = Switches(target);
        return !s.empty() && std::all_of(s.begin(), s.end(), [on](bool b) { return b == on; });
    }
    bool HintShown() { return h.FindComponent<NoCardHint>("ARNoCardHint")->IsShown(); }

    HeadlessHarness h;
};

TEST_F(ARScene, NoCardHidesAllAndLeavesTheButtonsInertAndUnbound) {
    Open();
    h.Step(3);
    EXPECT_TRUE(AllSwitched("trex", false));
    EXPECT_TRUE(AllSwitched("spinosaurus", false));
    for (const char* b : kAnimationButtons) {
        EXPECT_FALSE(ButtonOf(b).AcceptsTaps()) << b;
        // The count of click handlers added by code tells how many dinosaurs a button drives: 0
        // with no card, 1 with one and 2 with both.
        EXPECT_EQ(ButtonOf(b).OnClick().CodeAddedCount(), 0u) << b;
    }
    EXPECT_TRUE(HintShown());
    EXPECT_TRUE(h.GetLog().Contains("ImageTrackerController: starting the camera"));
}

TEST_F(ARScene, OneCardStandsOnItsPoseAndTheButtonsDriveOnlyIt) {
    Open();
    Tracking().Show("trex", CardAt(0.02f, -0.3f));
    h.Step();
    EXPECT_TRUE(AllSwitched("trex", true));
    EXPECT_TRUE(AllSwitched("spinosaurus", false));
    // One step is enough and the tolerance is a micrometre, so the target must take the tracked
    // pose as it is, without easing towards it.
    EXPECT_NEAR(glm::distance(h.Find("trex")->GetTransform().Position(), Vector3(0.02f, 0, -0.3f)),
                0.0f, 1e-6f);
    EXPECT_FALSE(HintShown());
    for (const char* b : kAnimationButtons) {
        EXPECT_EQ(ButtonOf(b).OnClick().CodeAddedCount(), 1u) << b;
    }
    // Both sets are made usable; the landscape one waits behind its hidden layout.
    for (const char* group : {"ARPortraitAnimationButtons", "ARLandscapeAnimationButtons"}) {
        EXPECT_TRUE(h.FindComponent<engine::UiGroup>(group)->Interactable()) << group;
    }
    EXPECT_TRUE(ButtonOf("ARPortraitGrowlButton").AcceptsTaps());
    ASSERT_TRUE(h.TapObject("ARPortraitGrowlButton"));
    h.Step(2);
    EXPECT_EQ(Animator("TRex").CurrentStateName(), "Growl");
    // The other model must stay idle: it has no card in view, so the press may not reach it.
    EXPECT_EQ(Animator("Spinosaurus").CurrentStateName(), "Idle");
    // The background holds this frame's camera picture for the renderer.
    auto* background = h.FindComponent<tracking::CameraBackgroundComponent>("ARCameraBackground");
    ASSERT_NE(background->State(), nullptr);
    // Frame numbers are compared, so a picture left from an earlier frame would fail even though a
    // state is present.
    EXPECT_EQ(background->State()->Frame(), Tracking().CurrentState()->Frame());
}

TEST_F(ARScene, BothCardsOnePressAnimatesBothAndOneGestureScalesBoth) {
    Open();
    Tracking().Show("trex", CardAt(-0.06f, -0.3f));
    Tracking().Show("spinosaurus", CardAt(0.06f, -0.3f));
    h.Step();
    for (const char* b : kAnimationButtons) {
        // Each visible card adds its own handler to every button, which is how a single tap below
        // reaches both animators.
        EXPECT_EQ(ButtonOf(b).OnClick().CodeAddedCount(), 2u) << b;
    }
    ASSERT_TRUE(h.TapObject("ARPortraitRunButton"));
    h.Step(2);
    EXPECT_EQ(Animator("TRex").CurrentStateName(), "Run");
    EXPECT_EQ(Animator("Spinosaurus").CurrentStateName(), "Run");

    // The step between touching and moving lets the app see the starting spread. The fingers then
    // go from 200 to 400 pixels apart, a spread that must enlarge the models.
    h.TouchDown(0, {300.0f, 900.0f});
    h.TouchDown(1, {500.0f, 900.0f});
    h.Step();
    h.TouchMove(1, {700.0f, 900.0f});
    h.Step();
    const float grown = h.Find("trexModel")->GetTransform().LocalScale().x;
    EXPECT_GT(grown, 1.0f);
    // Compared exactly, not nearly: both models must get the same scale from the one gesture, or
    // they would drift apart over many pinches.
    EXPECT_EQ(h.Find("spinosaurusModel")->GetTransform().LocalScale().x, grown);
}

TEST_F(ARScene, ACardThatLeavesIsHiddenAndUnboundTheNextFrame) {
    Open();
    Tracking().Show("trex", CardAt(0.0f, -0.3f));
    h.Step();
    Tracking().Hide("trex");
    h.Step();
    EXPECT_TRUE(AllSwitched("trex", false));
    EXPECT_EQ(ButtonOf("ARPortraitGrowlButton").OnClick().CodeAddedCount(), 0u);
    EXPECT_FALSE(ButtonOf("ARLandscapeWalkButton").AcceptsTaps());
    EXPECT_TRUE(HintShown());
}

TEST_F(ARScene, ACameraThatStopsDeliveringBringsBackTheHintAndKeepsTheAppRunning) {
    Open();
    Tracking().Show("trex", CardAt(0.0f, -0.3f));
    h.Step();
    // Checked first, so that the hint found later is known to have come back and not to have been
    // there all along.
    ASSERT_FALSE(HintShown());
    Tracking().SetFramesDelivered(false);
    // The card is still scripted as shown; only the pictures stop. The wait gives the app time to
    // decide that the camera is silent, and the count of one below means the message is not
    // repeated every frame.
    h.StepSeconds(1.5);
    EXPECT_TRUE(HintShown());
    EXPECT_TRUE(AllSwitched("trex", false));
    EXPECT_EQ(h.GetLog().Count("The camera stopped delivering pictures"), 1u);
    ASSERT_TRUE(h.TapObject("ARBackButton"));  // the app still answers
    h.StepSeconds(0.2);
    EXPECT_EQ(h.ActiveSceneName(), "Menu");
}

TEST_F(ARScene, TheDinosaurStandsOnTheCardAndFitsItAtScaleOne) {
    Open();
    Tracking().Show("trex", tracking::ScriptedTracking::FacingCamera({0.0f, 0.0f, -0.3f}));
    Tracking().Show("spinosaurus", tracking::ScriptedTracking::FacingCamera({0.2f, 0.0f, -0.3f}));
    h.Step();
    for (const char* target : {"trex", "spinosaurus"}) {
        // Measured in card space turned as the dinosaur stands turned towards the viewer: at
        // scale 1 it fits a card-sized rectangle there.
        engine::SceneObject* card = h.Find(std::string(target) + "Model");
        const engine::Matrix4 toCard = glm::inverse(card->GetTransform().LocalToWorld());
        // The bounds start inside out so the first vertex replaces both. If no vertex were found,
        // lo.y would stay at 1e9 and the check of the feet would fail.
        Vector3 lo(1e9f), hi(-1e9f);
        for (auto* m : card->GetComponentsInChildren<engine::MeshComponent>(true)) {
            // Takes a vertex from its mesh's own space to the world and on into the model object's
            // space. Where the card stands and how the dinosaur is turned both cancel out, so one
            // set of limits serves both targets.
            const engine::Matrix4 mm = toCard * m->GetTransform().LocalToWorld();
            for (const auto& p : m->GetMesh()->Primitives()) {
                for (const Vector3& v : p.positions) {
                    Vector3 q = Vector3(mm * engine::Vector4(v, 1.0f));
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
            }
        }
        // Card space: x across the 100 mm width, z along the 70 mm height, y up.
        EXPECT_NEAR(lo.y, 0.0f, 1e-4f) << target;  // feet on the card
        EXPECT_GE(lo.x, -0.050f) << target;
        EXPECT_LE(hi.x, 0.050f) << target;
        EXPECT_GE(lo.z, -0.035f) << target;
        EXPECT_LE(hi.z, 0.035f) << target;
        // ... and uses it: most of the width or of the height.
        EXPECT_GT(std::max((hi.x - lo.x) / 0.1f, (hi.z - lo.z) / 0.07f), 0.85f) << target;
    }
}

// A card seen from the side at a slant: its dinosaur turns from the card's edge towards the
// viewer, within the most it may, and keeps facing it until a finger turns it; from then on the
// turn is the user's.
TEST_F(ARScene, ADinosaurFacesTheViewerUntilAFingerTurnsIt) {
    Open();
    auto onTable = [](float x, float z) {
        // The tilt is multiplied on the right, so it turns the card about its own centre and
        // leaves its position alone. The card lies 5 cm below eye level, tilted by 50 degrees.
        return tracking::ScriptedTracking::FacingCamera({x, -0.05f, z}) *
               glm::rotate(glm::mat4(1.0f), glm::radians(-50.0f), glm::vec3(1, 0, 0));
    };
    Tracking().Show("trex", onTable(-0.15f, -0.3f));
    h.Step();
    auto* face = h.FindComponent<FaceTheViewer>("trexFaceViewer");
    ASSERT_NE(face, nullptr);
    engine::SceneObject* card = h.Find("trex");
    // The viewer is the world's origin, so the inverse of the card's transform gives the eye in
    // the card's own space. The sign of its x tells to which side the dinosaur should turn.
    const Vector3 eye =
        Vector3(glm::inverse(card->GetTransform().LocalToWorld()) * engine::Vector4(0, 0, 0, 1));
    // At least 5 degrees, so the comparison of signs below rests on a real turn and not on
    // rounding.
    EXPECT_GT(std::abs(face->Degrees()), 5.0f);
    EXPECT_LE(std::abs(face->Degrees()), FaceTheViewer::MAX_TURN_DEGREES);
    EXPECT_EQ(face->Degrees() > 0.0f, eye.x > 0.0f) << "turned towards the viewer";
    const engine::Quaternion turned = h.Find("trexModel")->GetTransform().LocalRotation();
    // For unit quaternions the absolute dot product is the cosine of half the angle between them,
    // so 0.99999 allows about half a degree. The absolute value is needed because q and -q are the
    // same rotation.
    EXPECT_GT(std::abs(glm::dot(turned, h.Find("trexSavedRotate")->GetTransform().LocalRotation())),
              0.99999f)
        << "a finger's turn carries on from the same turn";

    // Seen straight from in front, no turn is needed: it follows smoothly.
    Tracking().Show("trex", onTable(0.0f, -0.3f));
    h.StepSeconds(2.0);
    EXPECT_NEAR(face->Degrees(), 0.0f, 1.0f);

    // A finger drag turns it; the viewer moving aside no longer does.
    h.TouchDown(0, {540, 900});
    h.Step();
    // Ten moves of 20 pixels with a frame after each, from x = 560 to 740, so the app sees a drag
    // and not one jump.
    for (int i = 1; i <= 10; ++i) {
        h.TouchMove(0, {540.0f + 20.0f * i, 900});
        h.Step();
    }
    h.TouchUp(0, {740, 900});
    h.Step();
    ASSERT_TRUE(face->LeftToTheUser());
    const engine::Quaternion userTurn = h.Find("trexSavedRotate")->GetTransform().LocalRotation();
    // The same slanted pose that turned the dinosaur by more than 5 degrees at the start; now the
    // saved turn must stay as the finger left it.
    Tracking().Show("trex", onTable(-0.15f, -0.3f));
    h.StepSeconds(1.0);
    EXPECT_GT(
        std::abs(glm::dot(userTurn, h.Find("trexSavedRotate")->GetTransform().LocalRotation())),
        0.99999f);
}

// [SECTION] sound captions

// A growl shows "ROAR!" by the growling dinosaur's head for about a second, clear of every button
// and on the screen, in both layouts; a walk's steps show "stomp" below its feet; a word hides
// while its card is out of view, and it is not part of the controls a photo hides.
TEST_F(ARScene, SoundsShowTheirWordsByTheDinosaurClearOfTheButtons) {
    Open();
    Tracking().Show("trex", CardAt(-0.05f, -0.3f));
    h.Step();
    auto captions = h.Find("trexModel")->GetComponentsInChildren<SoundCaption>(true);
    ASSERT_EQ(captions.size(), 1u);
    SoundCaption* caption = captions[0];
    EXPECT_FALSE(caption->IsShowing());
    auto* group = h.FindComponent<engine::UiGroup>("trexCaption");
    auto* rect = h.FindComponent<engine::RectTransform>("trexCaption");
    ASSERT_TRUE(group != nullptr && rect != nullptr);
    EXPECT_EQ(group->Opacity(), 0.0f);

    const char* buttons[] = {"ARBackButton", "ARScreenshotButton", "ARTutorialButton",
                             "ARPortraitAnimationButtons", "ARLandscapeAnimationButtons"};
    // Reads the rectangle anew at each call, so one check serves both layouts. Both button groups
    // are tested each time, including the one whose layout is hidden.
    auto checkPlacement = [&](const char* when) {
        const engine::Rect r = rect->ScreenRect();
        const engine::Screen& screen = h.GetEngine().GetScreen();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.Width() &&
                    r.y + r.height <= screen.Height())
            << when;
        for (const char* name : buttons) {
            const engine::Rect b = h.FindComponent<engine::RectTransform>(name)->ScreenRect();
            // Strict comparisons: rectangles that only share an edge do not overlap. A word from x
            // = 100 to 300 is clear of a button that starts at 300.
            const bool overlaps = r.x < b.x + b.width && b.x < r.x + r.width &&
                                  r.y < b.y + b.height && b.y < r.y + r.height;
            EXPECT_FALSE(overlaps) << when << ": the word covers " << name;
        }
    };
    // Portrait must come first: the device is turned once and stays turned, which is why the walk
    // further down is started with the landscape button.
    for (bool landscape : {false, true}) {
        if (landscape) {
            h.TurnDevice(engine::DeviceOrientation::LandscapeLeft);
            h.StepSeconds(1.5);
        }
        ASSERT_TRUE(h.TapObject(landscape ? "ARLandscapeGrowlButton" : "ARPortraitGrowlButton"));
        // The word comes with the growl's sound event, some frames after the tap. The limit of 120
        // frames makes a missing event fail the assertion below instead of looping forever.
        for (int i = 0; i < 120 && !caption->IsShowing(); ++i) {
            h.Step();
        }
        ASSERT_TRUE(caption->IsShowing()) << "the growl's sound event shows the word";
        EXPECT_EQ(caption->Word(), "ROAR!");
        h.StepSeconds(0.2);
        EXPECT_GT(group->Opacity(), 0.9f);
        checkPlacement(landscape ? "landscape" : "portrait");
        h.StepSeconds(1.0);
        EXPECT_FALSE(caption->IsShowing()) << "gone after about a second";
        EXPECT_EQ(group->Opacity(), 0.0f);
    }

    // A word shows only with its dinosaur.
    caption->Show({"", "CHOMP!", true});
    h.Step();
    EXPECT_GT(group->Opacity(), 0.0f);
    Tracking().Hide("trex");
    h.Step(2);
    EXPECT_EQ(group->Opacity(), 0.0f);

    // Walking: "stomp", below the feet (lower on the screen than a word by the head).
    Tracking().Show("trex", CardAt(-0.05f, -0.3f));
    h.StepSeconds(0.5);
    caption->Show({"", "ROAR!", true});
    h.Step();
    // Kept as the mark to compare with. Screen y grows downwards here, so a word below the feet
    // must have a larger y; the card stands at the same pose for both readings.
    const float byHead = rect->ScreenRect().y;
    // Long enough for this word to end, so the one awaited next comes from the walk.
    h.StepSeconds(1.2);
    ASSERT_TRUE(h.TapObject("ARLandscapeWalkButton"));
    for (int i = 0; i < 180 && !(caption->IsShowing() && caption->Word() == "stomp"); ++i) {
        h.Step();
    }
    ASSERT_EQ(caption->Word(), "stomp");
    h.Step();
    EXPECT_GT(rect->ScreenRect().y, byHead);

    // Photos keep the words: they are outside the controls' group.
    for (engine::SceneObject* o = h.Find("ARCaptions"); o != nullptr; o = o->Parent()) {
        EXPECT_NE(o->Name(), "ARControls");
    }
}

// [SECTION] the help overlay and the layouts

TEST_F(ARScene, FirstVisitOpensTheOverlayInPortraitAndStoresTheFlagOnce) {
    Open(false);
    auto* overlay = h.FindComponent<TutorialControll>("ARTutorialPanel");
    EXPECT_TRUE(overlay->IsActive());
    EXPECT_EQ(h.GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::Portrait);
    // Stored by the visit itself, before the start button is pressed, so a user who quits with the
    // help still open has already had the first visit.
    EXPECT_TRUE(h.GetEngine().GetPreferences().HasKey("TUTORIAL"));
    EXPECT_TRUE(apptest::OnScreen(h, "ARTutorialStartButton"));

    ASSERT_TRUE(h.TapObject("ARTutorialStartButton"));
    EXPECT_FALSE(overlay->IsActive());
    // The requested orientation is checked here: closing the overlay lifts the hold on portrait
    // and lets the screen follow the device.
    EXPECT_EQ(h.GetEngine().GetScreen().RequestedOrientation(),
              engine::ScreenOrientation::AutoRotation);

    h.Restart();
    h.Step();
    // The flag is not set by hand this time, so a closed overlay shows that it outlived the
    // restart. Components are looked up again because those found earlier belonged to the previous
    // run.
    apptest::Open(h, Scene::ModeAR);
    EXPECT_FALSE(h.FindComponent<TutorialControll>("ARTutorialPanel")->IsActive());
    ASSERT_TRUE(h.TapObject("ARTutorialButton"));
    EXPECT_TRUE(h.FindComponent<TutorialControll>("ARTutorialPanel")->IsActive());
    ASSERT_TRUE(h.TapObject("ARTutorialStartButton"));  // one press is enough
    EXPECT_FALSE(h.FindComponent<TutorialControll>("ARTutorialPanel")->IsActive());
}

// The grown-ups' note of the help overlay has a button that hands the shipped printable cards to
// the platform's document service (headless: recorded).
TEST_F(ARScene, PrintTheCardsOpensTheShippedCards) {
    Open(false);
    h.StepSeconds(1.0);
    auto* documents = dynamic_cast<services::RecordingDocumentService*>(
        h.GetEngine().GetSystem<services::DocumentService>());
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(h.FindComponent<engine::TextLabel>("ARTutorialPrintCardsButtonLabel")->Text(),
              "Print the cards");
    ASSERT_TRUE(h.TapObject("ARTutorialPrintCardsButton"));
    h.Step();
    ASSERT_EQ(documents->Requests().size(), 1u);
    const std::filesystem::path pdf = documents->Requests()[0].filePath;
    EXPECT_EQ(pdf.filename(), "cards.pdf");
    // The recorded request alone would not show that the cards ship with the app, so the path must
    // also lead to a real file.
    EXPECT_TRUE(std::filesystem::is_regular_file(pdf)) << pdf;
    EXPECT_EQ(documents->Requests()[0].mimeType, "application/pdf");
    EXPECT_TRUE(h.GetLog().Contains("Open document: " + pdf.string()));
    EXPECT_TRUE(h.Find("ARTutorialPanel") != nullptr);  // the overlay stays open
}

TEST_F(ARScene, TurningWhileTheOverlayIsOpenKeepsPortraitButSwitchesTheLayouts) {
    Open(false);
    h.TurnDevice(engine::DeviceOrientation::LandscapeLeft);
    // Time for the change of layouts to finish: the opacities below are compared with exactly 1
    // and 0, which a fade still under way would miss.
    h.StepSeconds(0.6);
    EXPECT_EQ(h.GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_EQ(h.FindComponent<engine::UiGroup>("ARLandscapeContent")->Opacity(), 1.0f);
    EXPECT_EQ(h.FindComponent<engine::UiGroup>("ARPortraitContent")->Opacity(), 0.0f);
    ASSERT_TRUE(h.TapObject("ARTutorialStartButton"));
    h.Step();
    // The turn made while the overlay held portrait is not lost: the screen takes it up one step
    // after the overlay closes.
    EXPECT_EQ(h.GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::LandscapeLeft);
}

TEST_F(ARScene, TurningSwitchesLayoutsAndTheHiddenOneTakesNoTaps) {
    Open();
    // Without a card neither set accepts taps, and the refusals below would say nothing about the
    // layouts.
    Tracking().Show("trex", CardAt(0.0f, -0.3f));
    h.TurnDevice(engine::DeviceOrientation::LandscapeRight);
    h.StepSeconds(0.6);
    EXPECT_EQ(h.GetEngine().GetScreen().Orientation(), engine::ScreenOrientation::LandscapeRight);
    EXPECT_TRUE(ButtonOf("ARLandscapeGrowlButton").AcceptsTaps());
    EXPECT_FALSE(ButtonOf("ARPortraitGrowlButton").AcceptsTaps());
    // Upside-down portrait brings back the same portrait set, so the choice is between upright and
    // sideways and not one layout for each orientation.
    h.TurnDevice(engine::DeviceOrientation::PortraitUpsideDown);
    h.StepSeconds(0.6);
    EXPECT_TRUE(ButtonOf("ARPortraitGrowlButton").AcceptsTaps());
    EXPECT_FALSE(ButtonOf("ARLandscapeGrowlButton").AcceptsTaps());
}

TEST_F(ARScene, BackToMenuStopsTrackingInTheNextFrameAndLoadsTheMenuATenthOfASecondLater) {
    Open();
    // Frames of 0.02 s make the delay countable: one step and then 0.08 s come to five frames, or
    // 0.1 s.
    h.SetFrameTime(0.02);
    ASSERT_TRUE(h.TapObject("ARBackButton"));
    auto* tracker = h.FindComponent<ImageTrackerController>("ImageTrackerController");
    // Set by the tap itself; the camera stops only in the step that follows, and the menu is not
    // requested until the delay has passed.
    EXPECT_TRUE(tracker->nextScene);
    h.Step();
    EXPECT_FALSE(Tracking().Camera().IsStarted());
    EXPECT_NE(h.LastRequestedScene(), static_cast<int>(Scene::Menu));
    h.StepSeconds(0.08);
    EXPECT_EQ(h.LastRequestedScene(), static_cast<int>(Scene::Menu));
    h.Step(3);
    EXPECT_EQ(h.ActiveSceneName(), "Menu");
    // Exactly one stop over the whole way out: unloading the scene must not stop the camera a
    // second time.
    EXPECT_EQ(Tracking().ScriptCamera().StopCalls(), 1);
}

}  // namespace
