#pragma once

#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/Button.h"

// An older binder: connects a portrait set and an optional landscape set of Growl / Walk / Run
// buttons to one model and plays its states by name. A scene event calls Activate with an
// identifier of the scene's choosing; the first identifier is only recorded, and every later call
// with another identifier rebinds the buttons.
class ModelController : public engine::Component {
public:
    // [SECTION] editor values
    engine::Ref<engine::Button> growlP;
    engine::Ref<engine::Button> walkP;
    engine::Ref<engine::Button> runP;
    engine::Ref<engine::Button> growlL;  // may stay empty: then no landscape set is bound
    engine::Ref<engine::Button> walkL;
    engine::Ref<engine::Button> runL;
    engine::Ref<engine::SceneObject> _model;

    void Activate(const std::string& id);

private:
    bool CheckID(const std::string& id);
    bool WasInitialized(const std::string& id) const;
    void ChangeOnclickOnButtons();
    void Growl();
    void Run();
    void Walk();
    void PlayState(const char* state);

    engine::Ref<engine::AnimationController> _anim;
    std::optional<std::string> _currentID;
};
