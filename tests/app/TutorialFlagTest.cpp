#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/FamiliesPPSceneController.h"
#include "app/PlayerPrefsController.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "main/harness/HeadlessHarness.h"

namespace {

// Build indexes as plain numbers, the form in which the harness reports requests.
constexpr int MODE_AR = 3;
constexpr int TUTORIAL = 4;

// Into the privacy-policy scene, where a PlayerPrefsController lives.
void ToPrivacyPolicy(HeadlessHarness& app) {
    app.Step();
    app.GetEngine().GetScenes().LoadAsync(5);
    app.Step();
    ASSERT_TRUE(PlayerPrefsController::instance);
}

TEST(TutorialFlag, SurvivesARestartAndDecidesWhereMoveOnLeads) {
    HeadlessHarness app;
    ToPrivacyPolicy(app);
    EXPECT_FALSE(PlayerPrefsController::instance->WasTutorialActivated());
    // Called directly instead of through a tap. No step follows, so the scene is not swapped and
    // its PlayerPrefsController is still there for SetTutorial.
    app.FindComponent<FamiliesPPSceneController>("FamiliesPPSceneController")->LoadNextScene();
    EXPECT_EQ(app.LastRequestedScene(), TUTORIAL);

    PlayerPrefsController::instance->SetTutorial();
    // A new process reading the same file: the harness relaunches with fresh statics.
    HeadlessHarness::Options same;
    // With the same paths, the second harness reads the first one's file. The first is still
    // running then, so SetTutorial must have reached the file without a quit.
    same.paths = app.GetOptions().paths;
    HeadlessHarness next(same);
    ToPrivacyPolicy(next);
    EXPECT_TRUE(PlayerPrefsController::instance->WasTutorialActivated());
    next.FindComponent<FamiliesPPSceneController>("FamiliesPPSceneController")->LoadNextScene();
    EXPECT_EQ(next.LastRequestedScene(), MODE_AR);
}

TEST(TutorialFlag, AnyStoredValueCountsAndClearDataHoldsWithoutASave) {
    HeadlessHarness app;
    ToPrivacyPolicy(app);
    app.GetEngine().GetPreferences().SetInt("TUTORIAL", 0);
    EXPECT_TRUE(PlayerPrefsController::instance->WasTutorialActivated());
    // Writes the key to the file first; otherwise its absence after the restart would not show
    // that ClearData removed a saved value.
    app.GetEngine().GetPreferences().Save();
    PlayerPrefsController::instance->ClearData();
    app.Restart();  // a clean quit writes the store, as a phone does
    ToPrivacyPolicy(app);
    EXPECT_FALSE(PlayerPrefsController::instance->WasTutorialActivated());
}

TEST(TutorialFlag, ANewSceneControllerTakesOverOnceTheOldOneIsGone) {
    HeadlessHarness app;
    ToPrivacyPolicy(app);
    PlayerPrefsController* first = PlayerPrefsController::instance.Get();
    engine::Ref<PlayerPrefsController> firstRef(first);
    app.GetEngine().CreateObject("SecondPrefs").AddComponent<PlayerPrefsController>();
    EXPECT_EQ(PlayerPrefsController::instance.Get(), first);
    app.GetEngine().GetScenes().LoadAsync(5);  // a new copy of the scene
    app.Step();
    ASSERT_TRUE(PlayerPrefsController::instance);
    // The old one is gone with its scene (its memory may well hold the new one: compared by
    // life, not by address).
    EXPECT_FALSE(firstRef) << "the first controller was destroyed with its scene";
    EXPECT_EQ(PlayerPrefsController::instance->Object().Name(), "PlayerPrefsController")
        << "the new scene's own controller, not the second one made by hand";
}

TEST(TutorialFlag, ACorruptPreferencesFileLeavesACopyAndAnEmptyStore) {
    HeadlessHarness app;
    std::filesystem::path file = app.GetOptions().paths.PreferencesFile();
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the next harness starts.
    std::ofstream(file) << "{ not json";
    HeadlessHarness::Options same;
    same.paths = app.GetOptions().paths;
    HeadlessHarness next(same);  // a new launch reads the damaged file
    ToPrivacyPolicy(next);
    // The damaged file counts as an empty store, so the flag reads as not set and the app still
    // starts.
    EXPECT_FALSE(PlayerPrefsController::instance->WasTutorialActivated());
    std::filesystem::path corrupt = file;
    // += appends to the file name without a separator, so "x.json" becomes "x.json.corrupt" in the
    // same directory.
    corrupt += ".corrupt";
    EXPECT_TRUE(std::filesystem::exists(corrupt));
    EXPECT_TRUE(next.GetLog().Contains(file.string()));
}

}  // namespace
