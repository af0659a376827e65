#include "models/ModelMode3DController.h"

void ModelMode3DController::Set(engine::SceneObject* model) {
    RemoveAll();
    _tmp = model ? model->GetComponent<engine::AnimationController>() : nullptr;
    AddAll();
}

namespace {

// A button the scene left empty is skipped rather than dereferenced.
void RemoveAllOf(const engine::Ref<engine::Button>& button) {
    if (engine::Button* b = button.Get()) {
        b->OnClick().RemoveAllListeners();
    }
}

void AddTo(const engine::Ref<engine::Button>& button, engine::Action action) {
    if (engine::Button* b = button.Get()) {
        b->OnClick().AddListener(std::move(action));
    }
}

}  // namespace

void ModelMode3DController::RemoveAll() {
    RemoveAllOf(_growl);
    RemoveAllOf(_walk);
    RemoveAllOf(_run);
}

void ModelMode3DController::AddAll() {
    AddTo(_growl, engine::Action(this, &ModelMode3DController::Growl));
    AddTo(_walk, engine::Action(this, &ModelMode3DController::Walk));
    AddTo(_run, engine::Action(this, &ModelMode3DController::Run));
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
