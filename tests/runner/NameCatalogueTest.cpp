/*
 * Checks the catalogue of scene, object, operation and card names, with the scenes compared to a
 * reference engine that SetUpApp fills. It also checks that building the catalogue leaves the
 * app's static state alone, and that suggestions for a misspelt name come nearest first. Static
 * state is shared by the tests of one process, which is why the test on it resets it before
 * building.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppStatics.h"
#include "app/MenuData.h"
#include "app/SceneData.h"
#include "engine/Engine.h"
#include "main/runner/NameCatalogue.h"
#include "scenes/SceneCatalogue.h"

namespace {

TEST(NameCatalogue, KnowsEverySceneOfTheAppAndTheObjectsEachBuilds) {
    NameCatalogue names = NameCatalogue::FromApp();
    engine::EngineConfig config;
    config.echoLog = false;
    engine::Engine reference(config);
    SetUpApp(reference);
    // Must hold before the loop, which indexes SceneNames() by the engine's scene numbers; the two
    // lists must also agree in order.
    ASSERT_EQ(static_cast<int>(names.SceneNames().size()), reference.GetScenes().Count());
    for (int i = 0; i < reference.GetScenes().Count(); ++i) {
        const std::string& scene = reference.GetScenes().NameOf(i);
        EXPECT_EQ(names.SceneNames()[static_cast<size_t>(i)], scene);
        // Every scene builds at least one object, so a scene the runner could not build shows.
        EXPECT_FALSE(names.ObjectsOf(scene).empty()) << scene;
    }
    EXPECT_TRUE(names.HasObject("SplashVersionLabel"));
    EXPECT_TRUE(names.HasObject("SplashCanvas/SplashVersionLabel"));
    EXPECT_TRUE(names.HasObject("NavigationRouter"));
    // A path needs the right parent, not just a known last name. The next check shows that letter
    // case counts too.
    EXPECT_FALSE(names.HasObject("SplashCanvas/NavigationRouter"));
    EXPECT_FALSE(names.HasObject("splashversionlabel"));
    // The cards are the AR scene's targets, so a misspelt card is refused before the run.
    EXPECT_TRUE(names.ChecksCards());
    EXPECT_EQ(names.CardNames(), (std::vector<std::string>{"spinosaurus", "trex"}));
    // The operations the objects' components answer by name, by name and by path.
    auto written = [&](const std::string& object) {
        std::vector<std::string> out;
        for (const auto& op : names.OperationsOf(object)) {
            // An operation that takes a value gets a suffix, so the expected lists check the name
            // and the flag at once.
            out.push_back(op.Written() + (op.takesValue ? " VALUE" : ""));
        }
        return out;
    };
    EXPECT_EQ(written("ARTutorialButton"), (std::vector<std::string>{"Button.Click"}));
    EXPECT_EQ(written("Mode3DFacts"),
              (std::vector<std::string>{"FactsViewController.OnLeft", "FactsViewController.OnRight",
                                        "FactsViewController.Initialize VALUE"}));
    EXPECT_EQ(written("ARTutorialPanel"), written("ARCanvas/ARTutorialPanel"));
    EXPECT_TRUE(written("SplashVersionLabel").empty());
}

TEST(NameCatalogue, BuildingTheScenesRunsNothingOfTheApp) {
    ResetAppStatics();
    NameCatalogue names = NameCatalogue::FromApp();
    // A controller's creation step would have recorded its scene.
    EXPECT_EQ(SceneData::currentScene, Scene::Default);
    EXPECT_EQ(MenuData::currentItem, Menu::Default);
    // A second build must give the same object names as the first.
    EXPECT_EQ(names.ObjectNames(), NameCatalogue::FromApp().ObjectNames());
}

struct NearCase {
    const char* word;
    std::vector<std::string> expected;
};

TEST(NameCatalogue, NearestNamesComeByEditDistanceLetterCaseFirst) {
    std::vector<std::string> candidates = {"MenuARButton", "MenuModelOneButton",
                                           "MenuModelTwoButton", "SplashSpinner", "menuarbutton2"};
    const NearCase cases[] = {
        {"MenuArButton", {"MenuARButton", "menuarbutton2", "MenuModelOneButton"}},
        {"SplashSpiner", {"SplashSpinner"}},
        {"MenuModelTwoButon", {"MenuModelTwoButton", "MenuModelOneButton"}},
    };
    for (const NearCase& c : cases) {
        // The limit is the length of the expected list, so both the choice and the order are
        // checked. For "MenuArButton" both MenuModel names are 8 edits away, and the one that
        // stands earlier in the candidates is expected.
        auto nearest = NameCatalogue::Nearest(c.word, candidates, c.expected.size());
        EXPECT_EQ(nearest, c.expected) << c.word;
    }
    EXPECT_TRUE(NameCatalogue::Nearest("x", {}).empty());
    // Three edits: k to s, e to i, and an added g.
    EXPECT_EQ(NameCatalogue::EditDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(NameCatalogue::EditDistance("", "abc"), 3u);
    EXPECT_EQ(NameCatalogue::EditDistance("same", "same"), 0u);
}

}  // namespace
