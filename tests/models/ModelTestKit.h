#pragma once

#include <filesystem>
#include <string>

#include "animation/TestKit.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"

namespace testkit {

// The fixture controller under tests/data/animation/dino: Idle (rest, loops), Walk, Growl, Run;
// triggers "TRIGGER_WALK", "TRIGGER_GROWL", "TRIGGER_RUN", "Growl", "Run", "Walk", "Idle".
inline std::filesystem::path DinoController() {
    return std::filesystem::path(MORVANTA_TEST_DATA_DIR) / "animation" / "dino" /
           "dino.controller.json";
}

// A model object with the jointed parts the fixture clips name (Body, Body/Head) and an
// animation controller playing the fixture controller.
inline engine::AnimationController& MakeDino(engine::Engine& engine, const std::string& name) {
    engine::SceneObject& dino = engine.CreateObject(name);
    dino.CreateChild("Body").CreateChild("Head");
    auto& animator = dino.AddComponent<engine::AnimationController>();
    if (!animator.LoadController(DinoController())) {
        throw std::runtime_error("the fixture controller did not load");
    }
    return animator;
}

}  // namespace testkit
