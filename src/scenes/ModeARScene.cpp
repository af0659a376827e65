#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/PlayerPrefsController.h"
#include "ar/DeviceOrientationManager.h"
#include "ar/FaceTheViewer.h"
#include "ar/ImageTrackerController.h"
#include "ar/ModeARSceneController.h"
#include "ar/NoCardHint.h"
#include "ar/PageARViewController.h"
#include "ar/PinchZoom.h"
#include "ar/RotateWithOneFinger.h"
#include "ar/TutorialControll.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"
#include "engine/model/MeshComponent.h"
#include "engine/model/ModelAsset.h"
#include "engine/render/Camera.h"
#include "models/SoundOnAnimation.h"
#include "models/SoundOnAnimationHandler.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"
#include "scenes/CaptionUi.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneCatalogue.h"
#include "scenes/ScreenshotUi.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"
#include "tracking/scene/CameraBackgroundComponent.h"
#include "tracking/scene/ImageTargetComponent.h"
#include "tracking/scene/TrackingDriver.h"
#include "ui/PrintCardsButton.h"
#include "ui/SoundCaption.h"

// The AR scene: the camera picture with the two dinosaurs standing on their cards, the Growl /
// Run / Walk buttons in a portrait and a landscape layout, back, photo and help buttons, a hint
// while no card is in view, and the help overlay.
//
// [SECTION] index: constants; dinosaurs; controls; help overlay; builder

namespace {

using namespace uibuild;

// [SECTION] constants

// The printed card, in metres (card space: x along its width, z along its height).
constexpr float CARD_WIDTH = 0.100f;
constexpr float CARD_HEIGHT = 0.070f;
// Share of the card the dinosaur's footprint may cover at scale 1.
constexpr float CARD_FILL = 0.92f;
// The dinosaur stands turned a little towards the viewer, so its head and body both show.
constexpr float STANDING_YAW_DEGREES = 40.0f;

// Measures in dp. Every button is a compact one with an icon, so that the top row (Menu, Photo,
// Help) and the portrait row of Growl / Run / Walk fit the narrowest portrait phone (360 dp).
constexpr float BAR_GAP = 12.0f;
// One width for the three, so the gaps either side of Photo are the same.
constexpr float BAR_BUTTON_WIDTH = 108.0f;
// Portrait: the three share the screen's width in thirds. Landscape: a row of fixed width low on
// the screen, where the camera picture shows the least of the cards.
constexpr float ACTION_GAP = 8.0f;
constexpr float LANDSCAPE_ACTION_WIDTH = 108.0f;
// From the bottom edge: in portrait clear of the phone's gesture area, in landscape as close to
// the edge as the top row is to the top, to cover as little of the picture as it can.
constexpr float PORTRAIT_ACTION_BOTTOM = 24.0f;
constexpr float LANDSCAPE_ACTION_BOTTOM = BAR_GAP;

constexpr const char* TUTORIAL_HEADING = "How to play in AR";
constexpr const char* TUTORIAL_GROWN_UPS =
    "For grown-ups: print both cards at 100 % (not \"fit to page\"), cut them out and lay "
    "them flat in good light.";
constexpr const char* TUTORIAL_CHILDREN =
    "1. Point the camera at a card: your dinosaur jumps onto it.\n"
    "2. Tap Growl, Run or Walk to make it move.\n"
    "3. Drag one finger sideways to turn it around.\n"
    "4. Pinch with two fingers to make it bigger or smaller.\n"
    "5. Tap Photo to take a picture. Tap Help to see this again.";

// One dinosaur of the AR scene: the card it stands on and the files that make it.
struct DinoOnCard {
    const char* targetName;   // the card's target name and the target object's name
    const char* trackerFile;  // the shipped tracker data file
    const char* model;        // glTF file under assets/models
    const char* controller;   // animation controller under assets/animations
    const char* walkSound;    // sounds under assets/sounds
    const char* growlSound;
    const char* biteSound;
    bool trex;
};

constexpr DinoOnCard TREX{"trex",
                          "trex.mtd",
                          "models/trex.gltf",
                          "animations/trex/trex.controller.json",
                          "sounds/trex_step.wav",
                          "sounds/trex_growl.wav",
                          "sounds/trex_bite.wav",
                          true};
constexpr DinoOnCard SPINOSAURUS{"spinosaurus",
                                 "spinosaurus.mtd",
                                 "models/spinosaurus.gltf",
                                 "animations/spinosaurus/spinosaurus.controller.json",
                                 "sounds/spinosaurus_step.wav",
                                 "sounds/spinosaurus_growl.wav",
                                 "sounds/spinosaurus_bite.wav",
                                 false};

// [SECTION] dinosaurs

struct Bounds {
    engine::Vector3 min{std::numeric_limits<float>::max()};
    engine::Vector3 max{std::numeric_limits<float>::lowest()};
    bool Empty() const { return min.x > max.x; }
};

// The model's mesh bounds in its root's space, with the root turned by `yawDegrees`.
Bounds ModelBounds(engine::SceneObject& root, float yawDegrees) {
    Bounds b;
    const engine::Matrix4 toRoot = glm::inverse(root.GetTransform().LocalToWorld());
    const engine::Matrix4 turn = glm::mat4_cast(engine::AngleAxis(yawDegrees, {0, 1, 0}));
    for (engine::MeshComponent* mesh : root.GetComponentsInChildren<engine::MeshComponent>(true)) {
        if (!mesh->GetMesh()) {
            continue;
        }
        const engine::Matrix4 m = turn * toRoot * mesh->GetTransform().LocalToWorld();
        for (const auto& primitive : mesh->GetMesh()->Primitives()) {
            for (const engine::Vector3& p : primitive.positions) {
                const engine::Vector3 q = engine::Vector3(m * engine::Vector4(p, 1.0f));
                b.min = glm::min(b.min, q);
                b.max = glm::max(b.max, q);
            }
        }
    }
    return b;
}

std::shared_ptr<const engine::SoundClip> Sound(engine::Scene& scene, const char* relative) {
    std::string error;
    auto clip = engine::SoundClip::Load(SceneAsset(relative), error);
    if (!clip) {
        scene.GetEngine().GetLog().Error("AR scene: sound not loaded: " + error);
    }
    return clip;
}

// A target object: the card's stand-in, with its image target, model component and
// RotateWithOneFinger; child 0 is the dinosaur (scale 1 = standing on the card and fitting it),
// and the turn and size the user gives it are kept in "<name>SavedRotate".
SoundCaption* Dinosaur(engine::Scene& scene, const DinoOnCard& dino) {
    const std::string name = dino.targetName;
    engine::SceneObject& target = scene.CreateObject(name);
    auto& image = target.AddComponent<tracking::ImageTargetComponent>();
    image._targetName = dino.targetName;
    image._trackerDataFile = dino.trackerFile;
    image._storage = tracking::TrackerDataStorage::RawFile;

    engine::SceneObject& model = target.CreateChild(name + "Model");
    engine::SceneObject& saved = target.CreateChild(name + "SavedRotate");
    TrackerComponentBase* component = nullptr;
    if (dino.trex) {
        component = &target.AddComponent<TRexComponent>();
    } else {
        component = &target.AddComponent<SpinosaurusComponent>();
    }
    target.AddComponent<RotateWithOneFinger>()._savedRotate = &saved;

    std::string error;
    auto asset = engine::ModelAsset::Load(SceneAsset(dino.model), error);
    if (!asset) {
        scene.GetEngine().GetLog().Error("AR scene: model not loaded: " + error);
        return nullptr;
    }
    engine::SceneObject& root = asset->Instantiate(scene, &model);
    // Fit: the footprint of the turned model within the card, its feet on the card (y = 0).
    const Bounds b = ModelBounds(root, STANDING_YAW_DEGREES);
    if (!b.Empty()) {
        const engine::Vector3 size = b.max - b.min;
        const float scale = std::min(CARD_WIDTH * CARD_FILL / std::max(size.x, 1e-6f),
                                     CARD_HEIGHT * CARD_FILL / std::max(size.z, 1e-6f));
        const engine::Vector3 centre = 0.5f * (b.min + b.max);
        root.GetTransform().SetLocalRotation(engine::AngleAxis(STANDING_YAW_DEGREES, {0, 1, 0}));
        root.GetTransform().SetLocalScale(engine::Vector3(scale));
        root.GetTransform().SetLocalPosition(
            {-centre.x * scale, -b.min.y * scale, -centre.z * scale});
        // One box the size of the standing dinosaur, for touches on it.
        auto& collider = model.AddComponent<engine::Collider>();
        collider.SetBox({0.0f, 0.5f * size.y * scale, 0.0f}, size * scale);
    }

    auto& animator = root.AddComponent<engine::AnimationController>();
    animator.LoadController(SceneAsset(dino.controller));
    component->_animator = &animator;
    // The Tyrannosaurus's clips call its own sound operations; the Spinosaurus's call the
    // general step, growl and bite ones (steps on the first player, voice on the second).
    if (dino.trex) {
        auto& player = root.AddComponent<engine::AudioPlayer>();
        auto& sounds = root.AddComponent<SoundOnAnimation>();
        sounds._audioSource = &player;
        sounds._walkTrex = Sound(scene, dino.walkSound);
        sounds._growlTrex = Sound(scene, dino.growlSound);
        sounds._biteTrex = Sound(scene, dino.biteSound);
    } else {
        root.AddComponent<engine::AudioPlayer>();
        root.AddComponent<engine::AudioPlayer>();
        auto& sounds = root.AddComponent<SoundOnAnimationHandler>();
        sounds._stepSound = Sound(scene, dino.walkSound);
        sounds._growlSound = Sound(scene, dino.growlSound);
        sounds._biteSound = Sound(scene, dino.biteSound);
    }
    SoundCaption& caption = AddSoundCaption(root, dino.trex);
    caption._shownWith = &image;
    // Hidden until its card is seen.
    image.Hide();
    return &caption;
}

// [SECTION] controls

// The Growl / Run / Walk set of one layout, inside `group`: side by side, each a third of the
// group's width less the gaps between them.
void AnimationButtons(engine::SceneObject& group, const std::string& prefix,
                      AnimationButtonsDino& buttons) {
    const char* labels[] = {"Growl", "Run", "Walk"};
    const char* icons[] = {theme::ICON_GROWL, theme::ICON_RUN, theme::ICON_WALK};
    ComponentButton* slots[] = {&buttons._growlButton, &buttons._runButton, &buttons._walkButton};
    for (int i = 0; i < 3; ++i) {
        const float left = i / 3.0f;
        const float right = (i + 1) / 3.0f;
        // Half a gap in from each neighbour; none at the group's own edges.
        engine::Vector4 margins{i == 0 ? 0.0f : ACTION_GAP * 0.5f, 0.0f,
                                i == 2 ? 0.0f : ACTION_GAP * 0.5f, 0.0f};
        slots[i]->_button = &MakeButton(
            Stretched(group, prefix + labels[i] + "Button", {left, 0.0f}, {right, 1.0f}, margins),
            labels[i], i == 0 ? ButtonStyle::Primary : ButtonStyle::Secondary, icons[i],
            ButtonSize::Compact);
    }
}

// [SECTION] help overlay

TutorialControll& HelpOverlay(engine::SceneObject& canvas) {
    engine::SceneObject& panel = Stretched(canvas, "ARTutorialPanel", {0, 0}, {1, 1});
    Group(panel);
    Image(panel, theme::JUNGLE_GREEN);
    engine::SceneObject& sheet = Stretched(panel, "ARTutorialSheet", {0, 0}, {1, 1},
                                           {theme::MARGIN, 88.0f, theme::MARGIN, 24.0f});
    // The sheet is made for an upright screen (the scene holds the screen upright while it is
    // open). Where the screen cannot be turned (a browser) and lies, the sheet fills the screen:
    // the children's steps take its left part, the grown-ups' note with its button and the start
    // button the right part.
    auto lying = [](engine::SceneObject& object) -> ShapePlacement& {
        return PlaceWhen(object, ShapePlacement::Shape::Lying);
    };
    constexpr float COLUMN = 0.6f;  // where the right part begins, across the sheet
    lying(sheet).SetStretched({0, 0}, {1, 1}, {theme::MARGIN, 16.0f, theme::MARGIN, 16.0f});
    Panel(sheet, theme::SAND_LIGHT);
    Text(Stretched(sheet, "ARTutorialHeading", {0.0f, 1.0f}, {1.0f, 1.0f},
                   {theme::MARGIN, -56.0f, theme::MARGIN, 16.0f}),
         TUTORIAL_HEADING, theme::TEXT_HEADING, theme::JUNGLE_GREEN_DARK)
        .SetBold(true);
    engine::SceneObject& steps = Stretched(sheet, "ARTutorialChildText", {0.0f, 0.0f}, {1.0f, 1.0f},
                                           {20.0f, 172.0f, 20.0f, 62.0f});
    Text(steps, TUTORIAL_CHILDREN, theme::TEXT_BODY, theme::NEAR_BLACK, engine::TextAlign::Left)
        .SetVerticalAlign(engine::TextVerticalAlign::Top);
    lying(steps).SetStretched({0.0f, 0.0f}, {COLUMN, 1.0f}, {20.0f, 16.0f, 12.0f, 62.0f});
    engine::SceneObject& note = Stretched(sheet, "ARTutorialParentText", {0.0f, 0.0f}, {1.0f, 0.0f},
                                          {20.0f, 66.0f, 20.0f, -170.0f});
    Text(note, TUTORIAL_GROWN_UPS, theme::TEXT_SMALL, theme::JUNGLE_GREEN_DARK,
         engine::TextAlign::Left)
        .SetVerticalAlign(engine::TextVerticalAlign::Top);
    lying(note).SetStretched({COLUMN, 0.0f}, {1.0f, 1.0f}, {12.0f, 136.0f, 20.0f, 62.0f});
    // The note's button opens the printable cards that ship with the app.
    auto& print = sheet.CreateChild("ARTutorialPrintCards").AddComponent<PrintCardsButton>();
    engine::SceneObject& printButton =
        Box(sheet, "ARTutorialPrintCardsButton", {0.0f, 0.0f},
            {20.0f + 110.0f, 12.0f + 0.5f * theme::TOUCH_TARGET}, {220.0f, theme::TOUCH_TARGET});
    print._button = &MakeButton(printButton, PrintCardsButton::LABEL, ButtonStyle::OnPanel,
                                theme::ICON_CARD, ButtonSize::Compact);
    lying(printButton)
        .SetBox({COLUMN, 0.0f}, {12.0f + 110.0f, 72.0f + 0.5f * theme::TOUCH_TARGET},
                {220.0f, theme::TOUCH_TARGET});
    print._document = SceneAsset("cards/cards.pdf").string();
    engine::SceneObject& startButton = Box(panel, "ARTutorialStartButton", {0.5f, 0.0f},
                                           {0.0f, 48.0f}, {220.0f, theme::TOUCH_TARGET});
    auto& start = MakeButton(startButton, "Let's play!", ButtonStyle::Primary, theme::ICON_CHECK);
    // Lying: at the foot of the sheet's right part (the panel's coordinates: the sheet is
    // theme::MARGIN in from the panel's sides).
    lying(startButton)
        .SetBox({COLUMN, 0.0f},
                {theme::MARGIN * (1.0f - 2.0f * COLUMN) + 12.0f + 110.0f,
                 16.0f + 12.0f + 0.5f * theme::TOUCH_TARGET},
                {220.0f, theme::TOUCH_TARGET});
    auto& tutorial = panel.AddComponent<TutorialControll>();
    tutorial._startBTN = &start;
    return tutorial;
}

}  // namespace

// [SECTION] builder

void BuildModeARScene(engine::Scene& scene) {
    // The AR camera at the scene's origin; the tracking driver gives it the tracking camera's
    // intrinsics. The camera picture is drawn behind everything.
    auto& camera = scene.CreateObject("ARCamera").AddComponent<engine::Camera>();
    camera.SetClipPlanes(0.01f, 20.0f);
    scene.CreateObject("ARCameraBackground").AddComponent<tracking::CameraBackgroundComponent>();

    SoundCaption* captions[] = {Dinosaur(scene, TREX), Dinosaur(scene, SPINOSAURUS)};

    scene.CreateObject("PlayerPrefsController").AddComponent<PlayerPrefsController>();
    scene.CreateObject("DeviceOrientationManager").AddComponent<DeviceOrientationManager>();
    scene.CreateObject("TrackingDriver").AddComponent<tracking::TrackingDriver>()._arCamera =
        &camera;
    auto& controller =
        scene.CreateObject("ModeARSceneController").AddComponent<ModeARSceneController>();
    auto& page = scene.CreateObject("PageARView").AddComponent<PageARViewController>();
    // The tracking driver runs after the scene controller has been created and before the hint
    // reads what it showed.
    scene.CreateObject("ImageTrackerController").AddComponent<ImageTrackerController>();
    // Each dinosaur turns to face the viewer when its card is first seen (after the driver).
    for (const DinoOnCard* dino : {&TREX, &SPINOSAURUS}) {
        engine::SceneObject* target = scene.Find(dino->targetName);
        if (target == nullptr) {
            continue;
        }
        auto& face = scene.CreateObject(std::string(dino->targetName) + "FaceViewer")
                         .AddComponent<FaceTheViewer>();
        face._target = target->GetComponent<tracking::ImageTargetComponent>();
        face._model = scene.Find(std::string(dino->targetName) + "Model");
        face._savedRotate = scene.Find(std::string(dino->targetName) + "SavedRotate");
        face._viewer = &camera.Object();
    }
    scene.CreateObject("PinchZoom").AddComponent<PinchZoom>();

    engine::SceneObject& canvas = Canvas(scene, "ARCanvas");

    // Every control lies in one group, "ARControls", which the screenshot capture hides while it
    // reads the screen. The screenshot builder adds the capture's own UI (watermark, preview) in
    // front of this canvas at the end; the controller binds its capture to `_screenshotBTN`.
    // The words by the dinosaurs for their sounds lie behind the controls but outside their group,
    // so photos show them; they never take taps.
    engine::SceneObject& words = Stretched(canvas, "ARCaptions", {0, 0}, {1, 1});
    Group(words, 1.0f, false, false);
    for (SoundCaption* caption : captions) {
        if (caption != nullptr) {
            CaptionBubble(words, *caption, camera);
        }
    }

    engine::SceneObject& controls = Stretched(canvas, "ARControls", {0, 0}, {1, 1});
    Group(controls);

    // The hint lies in the controls' group too, so that no photo shows it. It keeps a margin on
    // each side of the narrowest phone (360 dp).
    engine::SceneObject& hint = Box(controls, "ARNoCardHint", {0.5f, 0.62f}, {0, 0}, {328, 64});
    Group(hint, 1.0f, false, false);
    Panel(hint, theme::SAND_LIGHT);
    engine::TextLabel& hintText =
        Text(Stretched(hint, "ARNoCardHintText", {0, 0}, {1, 1}, {12, 4, 12, 4}),
             NoCardHint::HINT_TEXT, theme::TEXT_BODY, theme::JUNGLE_GREEN_DARK);
    hint.AddComponent<NoCardHint>()._text = &hintText;

    // Portrait: the three animation buttons across the bottom.
    engine::SceneObject& portrait = Stretched(controls, "ARPortraitContent", {0, 0}, {1, 1});
    auto& portraitGroup = Group(portrait);
    engine::SceneObject& portraitButtons =
        Stretched(portrait, "ARPortraitAnimationButtons", {0.0f, 0.0f}, {1.0f, 0.0f},
                  {BAR_GAP, PORTRAIT_ACTION_BOTTOM, BAR_GAP,
                   -(PORTRAIT_ACTION_BOTTOM + theme::TOUCH_TARGET)});
    page._portraitAnimationButtons._contentCanvasGroup = &Group(portraitButtons, 1.0f, false);
    AnimationButtons(portraitButtons, "ARPortrait", page._portraitAnimationButtons);

    // Landscape: the three in a row along the bottom edge, in the middle.
    engine::SceneObject& landscape = Stretched(controls, "ARLandscapeContent", {0, 0}, {1, 1});
    auto& landscapeGroup = Group(landscape, 0.0f, false, false);
    const float rowWidth = 3.0f * LANDSCAPE_ACTION_WIDTH + 2.0f * ACTION_GAP;
    engine::SceneObject& landscapeButtons =
        Box(landscape, "ARLandscapeAnimationButtons", {0.5f, 0.0f},
            {0.0f, LANDSCAPE_ACTION_BOTTOM + theme::TOUCH_TARGET * 0.5f},
            {rowWidth, theme::TOUCH_TARGET});
    page._landscapeAnimationButtons._contentCanvasGroup = &Group(landscapeButtons, 1.0f, false);
    AnimationButtons(landscapeButtons, "ARLandscape", page._landscapeAnimationButtons);

    // Both layouts: back, photo and help along the top.
    const float y = -BAR_GAP - theme::TOUCH_TARGET * 0.5f;
    const engine::Vector2 size{BAR_BUTTON_WIDTH, theme::TOUCH_TARGET};
    engine::SceneObject& back =
        Box(controls, "ARBackButton", {0.0f, 1.0f}, {BAR_GAP + size.x * 0.5f, y}, size);
    controller._backToMenu._button = &MakeButton(back, "Menu", ButtonStyle::Secondary,
                                                 theme::ICON_ARROW_NEXT, ButtonSize::Compact);
    PointBack(*back.Find("ARBackButtonIcon"));
    controller._screenshotBTN._button =
        &MakeButton(Box(controls, "ARScreenshotButton", {0.5f, 1.0f}, {0.0f, y}, size), "Photo",
                    ButtonStyle::Primary, theme::ICON_CAMERA, ButtonSize::Compact);
    controller._tutorialBTN._button = &MakeButton(
        Box(controls, "ARTutorialButton", {1.0f, 1.0f}, {-BAR_GAP - size.x * 0.5f, y}, size),
        "Help", ButtonStyle::Secondary, theme::ICON_HELP, ButtonSize::Compact);

    // The words keep clear of every button row.
    for (SoundCaption* caption : captions) {
        if (caption == nullptr) {
            continue;
        }
        KeepCaptionClear(*caption, controls,
                         {"ARBackButton", "ARScreenshotButton", "ARTutorialButton",
                          "ARPortraitAnimationButtons", "ARLandscapeAnimationButtons"});
    }

    // Last, so the open overlay lies in front of everything.
    TutorialControll& tutorial = HelpOverlay(canvas);

    controller._portraitContent = &portraitGroup;
    controller._landscapeContent = &landscapeGroup;
    controller._pageARView = &page;
    controller._tutorialPanel = &tutorial;

    // The watermark and the preview lie in front of the whole canvas; a capture hides the
    // controls.
    controller._captureScreenshotController =
        BuildScreenshotUi(scene, *controls.GetComponent<engine::UiGroup>()).capture;
}
