#include "engine/animation/AnimationSystem.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"

namespace engine {

void AnimationSystem::Animate(Engine& engine) {
    float dt = engine.GetTime().DeltaTime();
    // Events may create or destroy objects: step from handles taken before the first one runs.
    std::vector<Ref<AnimationController>> controllers;
    for (AnimationController* c : engine.FindComponents<AnimationController>()) {
        controllers.emplace_back(c);
    }
    for (const Ref<AnimationController>& ref : controllers) {
        AnimationController* c = ref.Get();
        if (c && c->WasCreated() && c->Object().ActiveInHierarchy()) {
            engine.Guarded(*c, "animation step", [&] { c->Step(dt); });
        }
    }
}

}  // namespace engine
