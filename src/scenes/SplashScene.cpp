/*
 * Puts together the opening screen: a full-screen background, then the title, spinner and version
 * label in front of it. The controller is added last because it is handed the spinner and the
 * label, which must exist by then.
 */
#include "app/NavigationHandler.h"
#include "app/SplashSceneController.h"
#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"

void BuildSplashScene(engine::Scene& scene) {
    using namespace uibuild;
    engine::SceneObject& canvas = Canvas(scene, "SplashCanvas");
    Image(Stretched(canvas, "SplashBackground", {0, 0}, {1, 1}), theme::JUNGLE_GREEN);
    Text(Box(canvas, "SplashTitle", {0.5f, 0.62f}, {0, 0}, {320, 90}), "Morvanta\nDino AR",
         theme::TEXT_TITLE + 6.0f, theme::SAND_LIGHT)
        .SetBold(true);
    auto& spinner = Image(Box(canvas, "SplashSpinner", {0.5f, 0.36f}, {0, 0}, {72, 72}),
                          theme::WARM_ORANGE, "spinner");
    // Starts without text; the controller gets the label to fill. Its centre is 40 dp above the
    // bottom edge.
    auto& version = Text(Box(canvas, "SplashVersionLabel", {0.5f, 0.0f}, {0, 40}, {280, 28}), "",
                         theme::TEXT_SMALL, theme::SAND);

    auto& controller =
        scene.CreateObject("SplashSceneController").AddComponent<SplashSceneController>();
    controller._mUISpinner = &spinner;
    controller._versionLabelText = &version;

    // The back-key router lives from here to the end of the run.
    scene.CreateObject("NavigationRouter").AddComponent<NavigationHandler>();
}
