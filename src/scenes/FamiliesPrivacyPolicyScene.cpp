/*
 * Builds the privacy page in code: a background, a heading, a panel with the policy text and a
 * Continue button. The button's click goes to the scene's controller, which is therefore created
 * before the canvas.
 */
#include "app/FamiliesPPSceneController.h"
#include "app/PlayerPrefsController.h"
#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"

namespace {

constexpr const char* PRIVACY_TITLE = "Your privacy";
// Tells families what the app does with their data, so a change in what it stores or sends must be
// reflected here. Adjacent literals join without a separator: keep the space at the end of a split
// sentence, and put \n only where a paragraph ends.
constexpr const char* PRIVACY_TEXT =
    "Morvanta Dino AR is made for children and the grown-ups who play with them.\n"
    "\u2022 The camera picture is used only on this device, to find the dinosaur cards. It is "
    "never stored or sent anywhere.\n"
    "\u2022 Photos are written only when you tap Save or Share.\n"
    "\u2022 The app keeps one setting: whether the tutorial has been shown.\n"
    "\u2022 No internet, no accounts, no ads, no analytics.";

}  // namespace

void BuildFamiliesPrivacyPolicyScene(engine::Scene& scene) {
    using namespace uibuild;
    scene.CreateObject("PlayerPrefsController").AddComponent<PlayerPrefsController>();
    auto& controller =
        scene.CreateObject("FamiliesPPSceneController").AddComponent<FamiliesPPSceneController>();

    engine::SceneObject& canvas = Canvas(scene, "PrivacyPolicyCanvas");
    Image(Stretched(canvas, "PrivacyPolicyBackground", {0, 0}, {1, 1}), theme::JUNGLE_GREEN);
    Text(Stretched(canvas, "PrivacyPolicyTitle", {0.0f, 0.85f}, {1.0f, 1.0f},
                   {theme::MARGIN, 0.0f, theme::MARGIN, 8.0f}),
         PRIVACY_TITLE, theme::TEXT_HEADING, theme::SAND_LIGHT)
        .SetBold(true);

    // The panel ends at 0.85 of the canvas height, where the title's area begins; move both
    // numbers together. The inset of 88 leaves room for the Continue button, which is anchored to
    // the same 0.0 edge.
    engine::SceneObject& panel =
        Stretched(canvas, "PrivacyPolicyPanel", {0.0f, 0.0f}, {1.0f, 0.85f},
                  {theme::MARGIN, 88.0f, theme::MARGIN, 0.0f});
    Panel(panel, theme::SAND_LIGHT);
    auto& text = Text(Stretched(panel, "PrivacyPolicyText", {0, 0}, {1, 1}, {16, 12, 16, 12}),
                      PRIVACY_TEXT, theme::TEXT_SMALL, theme::NEAR_BLACK, engine::TextAlign::Left);
    text.SetVerticalAlign(engine::TextVerticalAlign::Top);

    engine::Button& moveOn = MakeButton(Box(canvas, "PrivacyPolicyContinueButton", {0.5f, 0.0f},
                                            {0.0f, 48.0f}, {240.0f, theme::TOUCH_TARGET}),
                                        "Continue", ButtonStyle::Primary, theme::ICON_CHECK);
    // The action refers to the controller by address, so the controller has to live as long as the
    // button; both belong to this scene.
    moveOn.OnClick().AddPersistentListener(
        engine::Action(&controller, &FamiliesPPSceneController::LoadNextScene));
}
