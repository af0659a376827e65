/*
 * Set swaps the model behind the buttons: it clears their listeners, takes the new model's
 * animation controller and adds the listeners again. The handlers read that controller at click
 * time.
 */
#include "models/ModelMode3DController.h"

// A null model, or one without an animation controller, leaves the buttons bound but without
// effect, because PlayState checks the reference.
void ModelMode3DController::Set(engine::SceneObject* model) {
    RemoveAll();
    _tmp = model ? model->GetComponent<engine::AnimationController>() : nullptr;
    AddAll();
}

void ModelMode3DController::RemoveAll() {
    engine::RemoveAllClickListeners(_growl);
    engine::RemoveAllClickListeners(_walk);
    engine::RemoveAllClickListeners(_run);
}

void ModelMode3DController::AddAll() {
    engine::AddClickListener(_growl, engine::Action(this, &ModelMode3DController::Growl));
    engine::AddClickListener(_walk, engine::Action(this, &ModelMode3DController::Walk));
    engine::AddClickListener(_run, engine::Action(this, &ModelMode3DController::Run));
}

void ModelMode3DController::Walk() {
    PlayState("Walk");
}

void ModelMode3DController::Run() {
    PlayState("Run");
}

void ModelMode3DController::Growl() {
    PlayState("Growl");
}

void ModelMode3DController::PlayState(const char* state) {
    if (engine::AnimationController* anim = _tmp.Get()) {
        anim->Play(state);
    }
}
