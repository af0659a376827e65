/*
 * Waits for a second, different identifier before taking over the buttons. Activate passes each
 * identifier through CheckID, which stores the first, then through WasInitialized, which compares
 * later ones with it. A rebind takes the animation controller from the model again, and the click
 * handlers play states on that one.
 */
#include "models/ModelController.h"

void ModelController::Activate(const std::string& id) {
    if (CheckID(id)) {
        return;  // the first identifier is only recorded
    }
    if (!WasInitialized(id)) {
        ChangeOnclickOnButtons();
    }
}

// Returns true only for the call that stores the identifier. It is never replaced: after "A", each
// call with "B" rebinds and each call with "A" does nothing.
bool ModelController::CheckID(const std::string& id) {
    if (_currentID) {
        return false;
    }
    _currentID = id;
    return true;
}

bool ModelController::WasInitialized(const std::string& id) const {
    return _currentID && *_currentID == id;
}

// Old listeners go first, so that repeated rebinding does not stack handlers on a button.
void ModelController::ChangeOnclickOnButtons() {
    engine::RemoveAllClickListeners(growlP);
    engine::RemoveAllClickListeners(walkP);
    engine::RemoveAllClickListeners(runP);
    engine::SceneObject* model = _model.Get();
    _anim = model ? model->GetComponent<engine::AnimationController>() : nullptr;
    // growlL alone decides for the landscape set; walkL and runL are not tested, so set all three
    // or none.
    if (growlL) {
        engine::RemoveAllClickListeners(growlL);
        engine::RemoveAllClickListeners(walkL);
        engine::RemoveAllClickListeners(runL);
        engine::AddClickListener(growlL, engine::Action(this, &ModelController::Growl));
        engine::AddClickListener(walkL, engine::Action(this, &ModelController::Walk));
        engine::AddClickListener(runL, engine::Action(this, &ModelController::Run));
    }
    engine::AddClickListener(growlP, engine::Action(this, &ModelController::Growl));
    engine::AddClickListener(walkP, engine::Action(this, &ModelController::Walk));
    engine::AddClickListener(runP, engine::Action(this, &ModelController::Run));
}

void ModelController::Growl() {
    PlayState("Growl");
}

void ModelController::Run() {
    PlayState("Run");
}

void ModelController::Walk() {
    PlayState("Walk");
}

void ModelController::PlayState(const char* state) {
    if (engine::AnimationController* anim = _anim.Get()) {
        anim->Play(state);
    }
}
