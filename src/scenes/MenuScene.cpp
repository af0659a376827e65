#include "app/BackKeyHandler.h"
#include "app/MainMenuSceneController.h"
#include "app/MenuScript.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationController.h"
#include "scenes/SceneAssets.h"
#include "scenes/SceneCatalogue.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"

namespace {

using namespace uibuild;

constexpr const char* INSTRUCTIONS_TEXT =
    "1. Tap Play in AR and point the camera at a Morvanta card.\n"
    "2. Tap Growl, Run or Walk to make your dinosaur move.\n"
    "3. Drag one finger to turn it; pinch to make it bigger or smaller.\n"
    "4. Tap the camera button for a photo, then save or share it.\n"
    "5. Or pick a dinosaur below to see it in 3D and read facts about it.";

constexpr float MENU_BUTTON_WIDTH = 296.0f;
// The 3D buttons show the dinosaur's portrait at their left: taller than a plain button.
constexpr float PORTRAIT_BUTTON_HEIGHT = 64.0f;
constexpr float PORTRAIT_WIDTH = 92.0f;
constexpr float PORTRAIT_INSET = 12.0f;
constexpr const char* INSTRUCTIONS_CONTROLLER = "animations/ui/instructions_panel.controller.json";

// The instructions panel: a sheet that waits above the top edge of the screen with only its tab
// showing, and slides down over the menu when the tab is tapped. The animation controller on the
// panel's own object moves the panel's anchors (clip path ""): up, (0, 1)..(1, 1.6); down,
// (0, 0.4)..(1, 1); its default state holds the panel up.
void InstructionsPanel(engine::SceneObject& canvas) {
    engine::SceneObject& panel =
        Stretched(canvas, "MenuInstructionsPanel", {0.0f, 1.0f}, {1.0f, 1.6f});
    engine::SceneObject& sheet = Stretched(panel, "MenuInstructionsSheet", {0, 0}, {1, 1},
                                           {8.0f, 0.0f, 8.0f, -theme::PANEL_RADIUS});
    Panel(sheet, theme::SAND_LIGHT);
    // The sheet and its heading are buttons that take no taps: they catch the taps that land on
    // the open sheet, so nothing behind it reacts.
    auto& sheetButton = sheet.AddComponent<engine::Button>();
    sheetButton.SetInteractable(false);
    engine::SceneObject& heading = Stretched(sheet, "MenuInstructionsHeading", {0.0f, 1.0f},
                                             {1.0f, 1.0f}, {16.0f, -72.0f, 16.0f, 24.0f});
    auto& headingButton = heading.AddComponent<engine::Button>();
    headingButton.SetInteractable(false);
    Text(heading, "How to play", theme::TEXT_HEADING, theme::JUNGLE_GREEN_DARK).SetBold(true);
    Text(Stretched(sheet, "MenuInstructionsText", {0, 0}, {1, 1}, {20.0f, 16.0f, 20.0f, 80.0f}),
         INSTRUCTIONS_TEXT, theme::TEXT_SMALL, theme::NEAR_BLACK, engine::TextAlign::Left)
        .SetVerticalAlign(engine::TextVerticalAlign::Top);

    // The tab hangs below the sheet, inside the top edge of the screen while the panel is up.
    auto& tab = MakeButton(Box(panel, "MenuInstructionsButton", {1.0f, 0.0f},
                               {-theme::MARGIN - 108.0f, -8.0f - theme::MIN_TOUCH_TARGET * 0.5f},
                               {216.0f, theme::MIN_TOUCH_TARGET}),
                           "How to play", ButtonStyle::Secondary, theme::ICON_HELP);

    auto& anim = panel.AddComponent<engine::AnimationController>();
    anim.LoadController(SceneAsset(INSTRUCTIONS_CONTROLLER));
    auto& script = panel.AddComponent<MenuScript>();
    script._instuctions = &headingButton;
    script._back = &sheetButton;
    script._mainBTN = &tab;
    script._anim = &anim;
}

// A 3D button: the dinosaur's portrait at its left, standing a little out of the button, and its
// name beside it.
engine::Button& PortraitButton(engine::SceneObject& canvas, const std::string& name, float y,
                               const std::string& label, const char* art, float aspect) {
    engine::SceneObject& object =
        Box(canvas, name, {0.5f, y}, {0, 0}, {MENU_BUTTON_WIDTH, PORTRAIT_BUTTON_HEIGHT});
    engine::Button& button = MakeButton(object, label, ButtonStyle::Secondary);
    Decoration(
        Box(object, name + "Portrait", {0.0f, 0.5f}, {PORTRAIT_INSET + PORTRAIT_WIDTH * 0.5f, 2.0f},
            {PORTRAIT_WIDTH, PORTRAIT_WIDTH / aspect}),
        theme::WHITE, art);
    if (engine::SceneObject* text = object.Find(name + "Label")) {
        text->GetComponent<engine::RectTransform>()->SetStretched(
            {0, 0}, {1, 1}, {PORTRAIT_INSET + PORTRAIT_WIDTH + 6.0f, 4.0f, 12.0f, 4.0f});
    }
    return button;
}

}  // namespace

void BuildMenuScene(engine::Scene& scene) {
    auto& controller =
        scene.CreateObject("MainMenuSceneController").AddComponent<MainMenuSceneController>();
    scene.CreateObject("BackKeyHandler").AddComponent<BackKeyHandler>();

    engine::SceneObject& canvas = Canvas(scene, "MenuCanvas");
    Image(Stretched(canvas, "MenuBackground", {0, 0}, {1, 1}), theme::JUNGLE_GREEN);
    Text(Box(canvas, "MenuTitle", {0.5f, 0.75f}, {0, 0}, {300, 40}), "Morvanta Dino AR",
         theme::TEXT_TITLE, theme::SAND_LIGHT)
        .SetBold(true);

    // Vertical places are fractions of the screen, spaced so that the buttons stay apart on a
    // screen as short as 360 dp.
    MakeButton(Box(canvas, "MenuARButton", {0.5f, 0.58f}, {0, 0}, {MENU_BUTTON_WIDTH, 64}),
               "Play in AR", ButtonStyle::Primary, theme::ICON_CAMERA)
        .OnClick()
        .AddPersistentListener(
            engine::Action(&controller, &MainMenuSceneController::ButtonARHandler));
    Text(Box(canvas, "Menu3DLabel", {0.5f, 0.43f}, {0, 0}, {MENU_BUTTON_WIDTH, 32}),
         "Meet them in 3D", theme::TEXT_BODY, theme::SAND);
    PortraitButton(canvas, "MenuTRexButton", 0.30f, "Tyrannosaurus", theme::ART_TREX,
                   theme::ART_TREX_ASPECT)
        .OnClick()
        .AddPersistentListener(
            engine::Action(&controller, &MainMenuSceneController::ButtonModelOneHandler));
    PortraitButton(canvas, "MenuSpinosaurusButton", 0.12f, "Spinosaurus", theme::ART_SPINOSAURUS,
                   theme::ART_SPINOSAURUS_ASPECT)
        .OnClick()
        .AddPersistentListener(
            engine::Action(&controller, &MainMenuSceneController::ButtonModelTwoHandler));

    // Last, so that the open panel lies in front of everything else.
    InstructionsPanel(canvas);
}
