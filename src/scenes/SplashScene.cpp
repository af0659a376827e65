#include "app/NavigationHandler.h"
#include "app/SplashSceneController.h"
#include "engine/Scene.h"
#include "engine/ui/AspectRatioFitter.h"
#include "scenes/SceneCatalogue.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"

void BuildSplashScene(engine::Scene& scene) {
    using namespace uibuild;
    engine::SceneObject& canvas = Canvas(scene, "SplashCanvas");
    Image(Stretched(canvas, "SplashBackground", {0, 0}, {1, 1}), theme::JUNGLE_GREEN);
    // Both dinosaurs, the app's own models, standing on a light stage above the name.
    // Both dinosaurs, the app's own models, standing on a light stage above the name; each keeps
    // its shape within its half of the stage, whatever the phone's width.
    engine::SceneObject& stage =
        Stretched(canvas, "SplashDinosaurs", {0.0f, 0.71f}, {1.0f, 0.89f}, {24, 0, 24, 0});
    Panel(stage, theme::SAND_LIGHT, 28.0f);
    auto picture = [&stage](const std::string& name, float from, float to, float lift,
                            const char* art, float aspect) {
        engine::SceneObject& half =
            Stretched(stage, name + "Room", {from, 0.0f}, {to, 1.0f}, {4, 8 + lift, 4, 8 - lift});
        engine::SceneObject& image = Stretched(half, name, {0, 0}, {1, 1});
        auto& fitter = image.AddComponent<engine::AspectRatioFitter>();
        fitter.SetMode(engine::AspectMode::FitInParent);
        fitter.SetAspectRatio(aspect);
        Decoration(image, theme::WHITE, art);
    };
    picture("SplashTRex", 0.0f, 0.54f, 4.0f, theme::ART_TREX, theme::ART_TREX_ASPECT);
    picture("SplashSpinosaurus", 0.5f, 1.0f, -8.0f, theme::ART_SPINOSAURUS,
            theme::ART_SPINOSAURUS_ASPECT);
    Text(Box(canvas, "SplashTitle", {0.5f, 0.58f}, {0, 0}, {320, 90}), "Morvanta\nDino AR",
         theme::TEXT_TITLE + 6.0f, theme::SAND_LIGHT)
        .SetBold(true);
    auto& spinner = Image(Box(canvas, "SplashSpinner", {0.5f, 0.33f}, {0, 0}, {72, 72}),
                          theme::WARM_ORANGE, "spinner");
    auto& version = Text(Box(canvas, "SplashVersionLabel", {0.5f, 0.0f}, {0, 40}, {280, 28}), "",
                         theme::TEXT_SMALL, theme::SAND);

    auto& controller =
        scene.CreateObject("SplashSceneController").AddComponent<SplashSceneController>();
    controller._mUISpinner = &spinner;
    controller._versionLabelText = &version;

    // The back-key router lives from here to the end of the run.
    scene.CreateObject("NavigationRouter").AddComponent<NavigationHandler>();
}
