/*
 * Boots a one-object scene under each listed name and checks what the controller's base class
 * writes to SceneData::currentScene. The value is compared twice, as Init saw it and after the
 * step, so a record made only after Init would fail. The match is exact: "menu" and "Menu " both
 * give Scene::Default.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/BaseSceneController.h"
#include "app/SceneData.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "support/TestEngine.h"

namespace {

struct ProbeController : BaseSceneController {
    Scene seenInInit = Scene::Default;
    void Init() override { seenInInit = SceneData::currentScene; }
};

struct NameCase {
    const char* sceneName;
    Scene recorded;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.sceneName;
}

const NameCase NAME_CASES[] = {
    {"Splash", Scene::Splash},    {"Menu", Scene::Menu},
    {"Mode3D", Scene::Mode3D},    {"ModeAR", Scene::ModeAR},
    {"menu", Scene::Default},     {"Menu ", Scene::Default},
    {"Tutorial", Scene::Default}, {"FamiliesPrivacyPolicy", Scene::Default},
    {"", Scene::Default},
};

class SceneNames : public testing::TestWithParam<NameCase> {};

TEST_P(SceneNames, CreationRecordsTheSceneBeforeInit) {
    // A row expecting Scene::Default passes only if the value was really overwritten. The Splash
    // row is covered by seenInInit, which starts at Default.
    SceneData::currentScene = Scene::Splash;
    TestEngine t;
    ProbeController* probe = nullptr;
    t->GetScenes().Register(GetParam().sceneName, [&](engine::Scene& scene) {
        probe = &scene.CreateObject("Controller").AddComponent<ProbeController>();
    });
    t->Boot();
    t.Step();
    EXPECT_EQ(SceneData::currentScene, GetParam().recorded);
    EXPECT_EQ(probe->seenInInit, GetParam().recorded);
    // The static outlives the test, so it is put back for the next one.
    SceneData::currentScene = Scene::Default;
}

INSTANTIATE_TEST_SUITE_P(All, SceneNames, testing::ValuesIn(NAME_CASES));

}  // namespace
