/*
 * Opening and closing the panel set the same state in opposite ways: its anchors, the group's
 * opacity and input switches, and the requested screen orientation. OnCreate() fetches both
 * components first, because hiding works through them, and so starts closed. The start button's
 * click leads back to HideTutorial().
 */
#include "ar/TutorialControll.h"

#include <nlohmann/json.hpp>

#include "app/PlayerPrefsController.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

TutorialControll::TutorialControll() {
    DeclareOperation("SetActive", [this] { SetActive(); });
}

void TutorialControll::OnCreate() {
    _thisCnvGroup = Object().GetComponent<engine::UiGroup>();
    _thisRectTransform = Object().GetComponent<engine::RectTransform>();
    HideTutorial();
    RemoveListeners();
    AddListeners();
}

bool TutorialControll::IsActive() {
    return _thisCnvGroup->Opacity() > 0.5f;
}

void TutorialControll::SetActive() {
    // Clearing first keeps a single HideTutorial() call on the button however often the panel is
    // opened.
    RemoveListeners();
    AddListeners();
    ShowTutorial();
    PlayerPrefsController::instance->SetTutorial();
}

void TutorialControll::ShowTutorial() {
    GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::Portrait);
    _thisRectTransform->SetAnchorMax({1.0f, 1.0f});
    _thisRectTransform->SetAnchorMin({0.0f, 0.0f});
    _thisCnvGroup->SetOpacity(1.0f);
    _thisCnvGroup->SetInteractable(true);
    _thisCnvGroup->SetBlocksInput(true);
}

void TutorialControll::HideTutorial() {
    // The anchors run from x = -1 to 0, one parent width left of the open position at 0 to 1.
    _thisRectTransform->SetAnchorMax({0.0f, 1.0f});
    _thisRectTransform->SetAnchorMin({-1.0f, 0.0f});
    _thisCnvGroup->SetOpacity(0.0f);
    _thisCnvGroup->SetInteractable(false);
    _thisCnvGroup->SetBlocksInput(false);
    GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::AutoRotation);
}

void TutorialControll::AddListeners() {
    _startBTN->OnClick().AddListener(engine::Action(this, &TutorialControll::HideTutorial));
}

void TutorialControll::RemoveListeners() {
    _startBTN->OnClick().RemoveAllListeners();
}

void TutorialControll::Inspect(nlohmann::json& p) const {
    p["active"] = _thisCnvGroup && _thisCnvGroup->Opacity() > 0.5f;
}
