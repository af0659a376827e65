#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SoundClip.h"
#include "engine/model/ModelAsset.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundPlane.h"
#include "engine/render/Light.h"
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
#include "viewer3d/FactsViewController.h"
#include "viewer3d/FieldOfViewPinch.h"
#include "viewer3d/Mode3DSceneController.h"
#include "viewer3d/Page3dViewController.h"

// The 3D scene, always in landscape: one dinosaur standing on a patch of grass under a warm key
// light, a cool fill and a rim from behind, seen by a camera that frames it whole between the
// page's top row of buttons (Menu, Growl / Run / Walk, Photo) and the facts carousel at the
// bottom. Both dinosaurs are built, active; the controller shows the one chosen in the menu.
//
// [SECTION] stage      camera, lights, ground
// [SECTION] dinosaurs  the two models with their components and sounds
// [SECTION] page       the controls, all inside one UI group the screenshot capture hides

namespace {

using namespace uibuild;

// [SECTION] stage

// The models stand on y = 0 at the origin, about 0.45 high and 1 long (snout to tail), so
// turning one sweeps a circle of about 0.56 round its feet. The camera looks at the middle of
// the model's height from a little above; at the starting field of view the model fills the
// band between the top row and the carousel with room to turn, and a pinch brings it closer.
constexpr engine::Vector3 LOOK_AT{0.0f, 0.14f, 0.0f};
constexpr float CAMERA_DISTANCE = 1.55f;
constexpr float CAMERA_PITCH = -8.0f;  // degrees, looking down
constexpr float START_FIELD_OF_VIEW = 40.0f;
// Lying, the starting view is about 2 wide at the model; the turning circle (about 1.1 across)
// fits in 0.68 of that with a margin on either side.
constexpr float UPRIGHT_WIDTH_SHARE = 0.68f;
// A sky from a clear blue at the top to a warm haze at the horizon, over a round patch of soft
// grass a little wider than the turning dinosaur, its rim fading into the haze.
constexpr engine::Color SKY{0.62f, 0.80f, 0.93f, 1.0f};
constexpr engine::Color HORIZON{0.96f, 0.93f, 0.84f, 1.0f};
constexpr engine::Color GROUND{0.58f, 0.73f, 0.42f, 1.0f};
constexpr float GROUND_DIAMETER = 2.2f;
// The dinosaur turned three-quarters towards the camera, head to the right.
constexpr float MODEL_YAW = 45.0f;

engine::Camera& Camera(engine::Scene& scene) {
    engine::SceneObject& object = scene.CreateObject("Mode3DCamera");
    float pitch = glm::radians(CAMERA_PITCH);
    object.GetTransform().SetLocalPosition(
        LOOK_AT + CAMERA_DISTANCE * engine::Vector3(0.0f, -std::sin(pitch), std::cos(pitch)));
    object.GetTransform().SetLocalEulerAngles({CAMERA_PITCH, 0.0f, 0.0f});
    auto& camera = object.AddComponent<engine::Camera>();
    camera.SetMain(true);
    camera.SetFieldOfView(START_FIELD_OF_VIEW);
    camera.SetClipPlanes(0.05f, 60.0f);
    camera.SetClearColor(SKY);
    camera.SetSkyGradient(HORIZON);
    // Framed for landscape; a browser held upright shows the turning dinosaur across its width
    // (UPRIGHT_WIDTH_SHARE of the lying view) with more sky and grass above and below.
    camera.SetKeepsWidthUpright(true, UPRIGHT_WIDTH_SHARE);
    object.AddComponent<FieldOfViewPinch>()._camera = &camera;
    return camera;
}

void Light(engine::Scene& scene, std::string name, engine::LightType type, engine::Color color,
           float intensity, engine::Vector3 eulerDegrees = {0, 0, 0}) {
    engine::SceneObject& object = scene.CreateObject(std::move(name));
    object.GetTransform().SetLocalEulerAngles(eulerDegrees);
    auto& light = object.AddComponent<engine::Light>();
    light.SetType(type);
    light.SetColor(color);
    light.SetIntensity(intensity);
}

engine::Camera& Stage(engine::Scene& scene) {
    engine::Camera& camera = Camera(scene);
    // Directional lights shine along their object's −Z: the key from the upper left in front of
    // the model, the fill from the right, the rim from behind and above.
    Light(scene, "Mode3DKeyLight", engine::LightType::Directional, {1.0f, 0.92f, 0.78f, 1.0f}, 1.0f,
          {-40.0f, -35.0f, 0.0f});
    Light(scene, "Mode3DFillLight", engine::LightType::Directional, {0.78f, 0.87f, 1.0f, 1.0f},
          0.35f, {-20.0f, 50.0f, 0.0f});
    Light(scene, "Mode3DRimLight", engine::LightType::Directional, {1.0f, 0.95f, 0.86f, 1.0f}, 0.6f,
          {-30.0f, 160.0f, 0.0f});
    Light(scene, "Mode3DAmbientLight", engine::LightType::Ambient, {0.86f, 0.91f, 1.0f, 1.0f},
          0.35f);
    auto& ground = scene.CreateObject("Mode3DGround").AddComponent<engine::GroundPlane>();
    ground.SetColor(GROUND);
    ground.SetSize({GROUND_DIAMETER, GROUND_DIAMETER});
    ground.SetShadowOpacity(0.4f);
    return camera;
}

// [SECTION] dinosaurs

std::shared_ptr<const engine::SoundClip> Sound(engine::Scene& scene, const std::string& name) {
    std::string error;
    auto clip = engine::SoundClip::Load(SceneAsset("sounds/" + name + ".wav"), error);
    if (!clip) {
        scene.GetEngine().GetLog().Error(error +
                                         " (the dinosaur stays silent there; the app's "
                                         "assets folder needs this sound)");
    }
    return clip;
}

// The model's node tree with its animation controller on the root; an empty object of the same
// name when the model cannot be read (the error names the file).
engine::SceneObject& Model(engine::Scene& scene, const char* root, const std::string& model,
                           const std::string& controller) {
    std::string error;
    auto asset = engine::ModelAsset::Load(SceneAsset(model), error);
    engine::SceneObject* object = nullptr;
    if (asset) {
        object = &asset->Instantiate(scene);
        object->SetName(root);
    } else {
        scene.GetEngine().GetLog().Error(
            error + " (the 3D scene shows no dinosaur; the app's assets folder needs this model)");
        object = &scene.CreateObject(root);
    }
    object->GetTransform().SetLocalEulerAngles({0.0f, MODEL_YAW, 0.0f});
    object->AddComponent<engine::AnimationController>().LoadController(SceneAsset(controller));
    return *object;
}

TRexComponent& TRex(engine::Scene& scene) {
    engine::SceneObject& root =
        Model(scene, "TRex", "models/trex.gltf", "animations/trex/trex.controller.json");
    auto& model = root.AddComponent<TRexComponent>();
    model._animator = root.GetComponent<engine::AnimationController>();
    auto& player = root.AddComponent<engine::AudioPlayer>();
    auto& sounds = root.AddComponent<SoundOnAnimation>();
    sounds._walkTrex = Sound(scene, "trex_step");
    sounds._growlTrex = Sound(scene, "trex_growl");
    sounds._biteTrex = Sound(scene, "trex_bite");
    sounds._walkSpinosaurus = Sound(scene, "spinosaurus_step");
    sounds._growlSpinosaurus = Sound(scene, "spinosaurus_growl");
    sounds._biteSpinosaurus = Sound(scene, "spinosaurus_bite");
    sounds._audioSource = &player;
    return model;
}

// One audio player for every sound of the Spinosaurus: the scene sets the loudness of the
// chosen model's first player from the field of view, so all of its sounds follow the zoom.
SpinosaurusComponent& Spinosaurus(engine::Scene& scene) {
    engine::SceneObject& root = Model(scene, "Spinosaurus", "models/spinosaurus.gltf",
                                      "animations/spinosaurus/spinosaurus.controller.json");
    auto& model = root.AddComponent<SpinosaurusComponent>();
    model._animator = root.GetComponent<engine::AnimationController>();
    root.AddComponent<engine::AudioPlayer>();
    auto& sounds = root.AddComponent<SoundOnAnimationHandler>();
    sounds._stepSound = Sound(scene, "spinosaurus_step");
    sounds._growlSound = Sound(scene, "spinosaurus_growl");
    sounds._biteSound = Sound(scene, "spinosaurus_bite");
    return model;
}

// [SECTION] page

// Measures in dp. The top row holds Menu (back), the Growl / Run / Walk set and Photo side by side,
// all compact buttons with icons, as in the AR scene; it fits the narrowest landscape phone
// (640 dp) with room between them.
constexpr float ROW_HEIGHT = theme::TOUCH_TARGET;
constexpr float ROW_CENTER = -(theme::MARGIN + ROW_HEIGHT * 0.5f);  // below the top edge
constexpr float BACK_WIDTH = 108.0f;
constexpr float PHOTO_WIDTH = 112.0f;
constexpr float ACTION_WIDTH = 108.0f;
constexpr float ACTION_GAP = 8.0f;
// The carousel: a light panel across the bottom, round arrows at its ends, and between them a
// label wide enough for the longest fact in three lines of body text on the narrowest phone.
constexpr float FACTS_HEIGHT = 104.0f;
constexpr float ARROW_SIZE = theme::TOUCH_TARGET;
constexpr float ARROW_INSET = 8.0f;
constexpr float TEXT_INSET = ARROW_INSET + ARROW_SIZE + 12.0f;

// A round button with only an arrow on it.
ComponentButton Arrow(engine::SceneObject& panel, const std::string& name, bool left) {
    float x = ARROW_INSET + ARROW_SIZE * 0.5f;
    engine::SceneObject& object = Box(panel, name, {left ? 0.0f : 1.0f, 0.5f},
                                      {left ? x : -x, 0.0f}, {ARROW_SIZE, ARROW_SIZE});
    Panel(object, theme::WARM_ORANGE, ARROW_SIZE * 0.5f);
    ComponentButton button;
    button._button = &object.AddComponent<engine::Button>();
    engine::SceneObject& icon =
        Box(object, name + "Icon", {0.5f, 0.5f}, {0, 0}, {theme::ICON_SIZE, theme::ICON_SIZE});
    Decoration(icon, theme::NEAR_BLACK, theme::ICON_ARROW_NEXT);
    if (left) {
        PointBack(icon);
    }
    return button;
}

FactsViewController& FactsCarousel(engine::SceneObject& page) {
    engine::SceneObject& panel =
        Stretched(page, "Mode3DFacts", {0.0f, 0.0f}, {1.0f, 0.0f},
                  {theme::MARGIN, theme::MARGIN, theme::MARGIN, -(theme::MARGIN + FACTS_HEIGHT)});
    Panel(panel, theme::SAND_LIGHT);
    auto& facts = panel.AddComponent<FactsViewController>();
    facts._leftButton = Arrow(panel, "Mode3DFactsLeftButton", true);
    facts._rightButton = Arrow(panel, "Mode3DFactsRightButton", false);
    facts._infoText = &Text(
        Stretched(panel, "Mode3DFactText", {0, 0}, {1, 1}, {TEXT_INSET, 6.0f, TEXT_INSET, 6.0f}),
        "", theme::TEXT_BODY, theme::NEAR_BLACK);
    return facts;
}

AnimationButtonsDino AnimationButtons(engine::SceneObject& page) {
    float width = 3.0f * ACTION_WIDTH + 2.0f * ACTION_GAP;
    engine::SceneObject& set =
        Box(page, "Mode3DAnimationButtons", {0.5f, 1.0f}, {0.0f, ROW_CENTER}, {width, ROW_HEIGHT});
    // The scene asks for landscape; shown upright (a browser cannot always turn its page), the
    // row between Menu and Photo has no room: the three buttons go to a row of their own below.
    PlaceWhen(set, ShapePlacement::Shape::Upright)
        .SetBox({0.5f, 1.0f}, {0.0f, ROW_CENTER - ROW_HEIGHT - ACTION_GAP}, {width, ROW_HEIGHT});
    AnimationButtonsDino buttons;
    buttons._contentCanvasGroup = &Group(set);
    // Growl stands out, as in the AR scene.
    auto action = [&set](const char* name, const char* word, const char* icon, int slot,
                         ButtonStyle style) {
        float x = ACTION_WIDTH * 0.5f + static_cast<float>(slot) * (ACTION_WIDTH + ACTION_GAP);
        ComponentButton button;
        button._button =
            &MakeButton(Box(set, name, {0.0f, 0.5f}, {x, 0.0f}, {ACTION_WIDTH, ROW_HEIGHT}), word,
                        style, icon, ButtonSize::Compact);
        return button;
    };
    buttons._growlButton =
        action("Mode3DGrowlButton", "Growl", theme::ICON_GROWL, 0, ButtonStyle::Primary);
    buttons._runButton =
        action("Mode3DRunButton", "Run", theme::ICON_RUN, 1, ButtonStyle::Secondary);
    buttons._walkButton =
        action("Mode3DWalkButton", "Walk", theme::ICON_WALK, 2, ButtonStyle::Secondary);
    return buttons;
}

// The screenshot capture hides the page's one UI group ("Mode3DPage") while it takes the
// picture, so nothing of the page is in the photo.
Page3dViewController& Page(engine::Scene& scene, FactsViewController*& facts) {
    engine::SceneObject& canvas = Canvas(scene, "Mode3DCanvas");
    engine::SceneObject& page = Stretched(canvas, "Mode3DPage", {0, 0}, {1, 1});
    Group(page);
    auto& view = page.AddComponent<Page3dViewController>();

    engine::SceneObject& back =
        Box(page, "Mode3DBackButton", {0.0f, 1.0f}, {theme::MARGIN + BACK_WIDTH * 0.5f, ROW_CENTER},
            {BACK_WIDTH, ROW_HEIGHT});
    view._backButton._button = &MakeButton(back, "Menu", ButtonStyle::Secondary,
                                           theme::ICON_ARROW_NEXT, ButtonSize::Compact);
    PointBack(*back.Find("Mode3DBackButtonIcon"));

    view._landscapeAnimationButtons = AnimationButtons(page);

    view._screenshotButton._button = &MakeButton(
        Box(page, "Mode3DScreenshotButton", {1.0f, 1.0f},
            {-(theme::MARGIN + PHOTO_WIDTH * 0.5f), ROW_CENTER}, {PHOTO_WIDTH, ROW_HEIGHT}),
        "Photo", ButtonStyle::Primary, theme::ICON_CAMERA, ButtonSize::Compact);

    facts = &FactsCarousel(page);
    return view;
}

}  // namespace

void BuildMode3DScene(engine::Scene& scene) {
    engine::Camera& camera = Stage(scene);
    TRexComponent& tRex = TRex(scene);
    SpinosaurusComponent& spinosaurus = Spinosaurus(scene);
    // The words for the dinosaurs' sounds, behind the page (the page's group is what a photo
    // hides; the words stay in photos), keeping clear of its buttons and of the facts.
    engine::SceneObject& words =
        Stretched(Canvas(scene, "Mode3DCaptionCanvas"), "Mode3DCaptions", {0, 0}, {1, 1});
    Group(words, 1.0f, false, false);
    SoundCaption* captions[] = {&AddSoundCaption(tRex.Object(), true),
                                &AddSoundCaption(spinosaurus.Object(), false)};
    for (SoundCaption* caption : captions) {
        CaptionBubble(words, *caption, camera);
    }
    FactsViewController* facts = nullptr;
    Page3dViewController& page = Page(scene, facts);
    for (SoundCaption* caption : captions) {
        KeepCaptionClear(*caption, page.Object(),
                         {"Mode3DBackButton", "Mode3DAnimationButtons", "Mode3DScreenshotButton",
                          "Mode3DFacts"});
    }

    // Last, so that in every frame the camera's zoom comes before the loudness read from it.
    auto& controller =
        scene.CreateObject("Mode3DSceneController").AddComponent<Mode3DSceneController>();
    controller._page3dView = &page;
    controller._factsView = facts;
    controller._menuItemOne = &tRex;
    controller._menuItemTwo = &spinosaurus;

    // The watermark and the preview lie in front of the page; a capture hides the page.
    ScreenshotUi screenshots =
        BuildScreenshotUi(scene, *page.Object().GetComponent<engine::UiGroup>());
    controller._captureScreenshotController = screenshots.capture;
}
