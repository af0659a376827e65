#include "models/ModelController.h"

void ModelController::Activate(const std::string& id) {
    if (CheckID(id)) {
        return;  // the first identifier is only recorded
    }
    if (!WasInitialized(id)) {
        ChangeOnclickOnButtons();
    }
}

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

namespace {

// A button the scene left empty is skipped rather than dereferenced.
void RemoveAll(const engine::Ref<engine::Button>& button) {
    if (engine::Button* b = button.Get()) {
        b->OnClick().RemoveAllListeners();
    }
}

void Add(const engine::Ref<engine::Button>& button, engine::Action action) {
    if (engine::Button* b = button.Get()) {
        b->OnClick().AddListener(std::move(action));
    }
}

}  // namespace

void ModelController::ChangeOnclickOnButtons() {
    RemoveAll(growlP);
    RemoveAll(walkP);
    RemoveAll(runP);
    engine::SceneObject* model = _model.Get();
    _anim = model ? model->GetComponent<engine::AnimationController>() : nullptr;
    if (growlL) {
        RemoveAll(growlL);
        RemoveAll(walkL);
        RemoveAll(runL);
        Add(growlL, engine::Action(this, &ModelController::Growl));
        Add(walkL, engine::Action(this, &ModelController::Walk));
        Add(runL, engine::Action(this, &ModelController::Run));
    }
    Add(growlP, engine::Action(this, &ModelController::Growl));
    Add(walkP, engine::Action(this, &ModelController::Walk));
    Add(runP, engine::Action(this, &ModelController::Run));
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
