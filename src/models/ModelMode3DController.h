#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/Button.h"

// An older binder: connects one set of Growl / Walk / Run buttons to whichever model a scene
// event hands it through Set, and plays that model's states by name.
class ModelMode3DController : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<engine::Button> _growl;
    engine::Ref<engine::Button> _walk;
    engine::Ref<engine::Button> _run;

    void Set(engine::SceneObject* model);

private:
    void RemoveAll();
    void AddAll();
    void Walk();
    void Run();
    void Growl();
    void PlayState(const char* state);

    engine::Ref<engine::AnimationController> _tmp;
};
