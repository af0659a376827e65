/*
 * Steps through the pages with indexer as the shared state. OnStart binds the buttons and starts a
 * delayed Next(), which leads from page 0 to page 1. First, Second and Third each set indexer,
 * recolour the dots and call Move() to lay out the pages. Next() on page 3 and Skip() both end in
 * the routine that leaves the scene.
 */
#include "app/TutorialSceneController.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/ImageWidget.h"

void TutorialSceneController::OnStart() {
    GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::Portrait);

    // Cleared before binding, so that each button ends up with one listener and a tap runs its
    // handler once.
    _skipBTN->OnClick().RemoveAllListeners();
    _firstBTN->OnClick().RemoveAllListeners();
    _secondsBTN->OnClick().RemoveAllListeners();
    _thirdBTN->OnClick().RemoveAllListeners();
    _nextBTN->OnClick().RemoveAllListeners();

    _skipBTN->OnClick().AddListener(engine::Action(this, &TutorialSceneController::Skip));
    _firstBTN->OnClick().AddListener(engine::Action(this, &TutorialSceneController::First));
    _secondsBTN->OnClick().AddListener(engine::Action(this, &TutorialSceneController::Second));
    _thirdBTN->OnClick().AddListener(engine::Action(this, &TutorialSceneController::Third));
    _nextBTN->OnClick().AddListener(engine::Action(this, &TutorialSceneController::Next));

    // Move() is not called here, so until the first step the pages keep the layout stored with the
    // scene.
    indexer = 0;
    StartRoutine(Wait(_loadingDelay));
}

void TutorialSceneController::Inspect(nlohmann::json& p) const {
    p["indexer"] = indexer;
    p["loadingDelay"] = _loadingDelay;
}

void TutorialSceneController::Next() {
    switch (indexer) {
        case 0:
            First();
            break;
        case 1:
            Second();
            break;
        case 2:
            Third();
            break;
        case 3:
            StartRoutine(LoadNextSceneAfter());
            break;
        default:
            break;
    }
}

void TutorialSceneController::First() {
    // Must be set before Move(), which reads it to choose the page.
    indexer = 1;
    SetDotColors(presetActive, presetNotActive, presetNotActive);
    Move();
}

void TutorialSceneController::Second() {
    indexer = 2;
    SetDotColors(presetNotActive, presetActive, presetNotActive);
    Move();
}

void TutorialSceneController::Third() {
    indexer = 3;
    SetDotColors(presetNotActive, presetNotActive, presetActive);
    Move();
}

void TutorialSceneController::Skip() {
    StartRoutine(LoadNextSceneAfter());
}

void TutorialSceneController::SetDotColors(const engine::Color& first, const engine::Color& second,
                                           const engine::Color& third) {
    _firstBTN->Object().GetComponent<engine::ImageWidget>()->SetColor(first);
    _secondsBTN->Object().GetComponent<engine::ImageWidget>()->SetColor(second);
    _thirdBTN->Object().GetComponent<engine::ImageWidget>()->SetColor(third);
}

void TutorialSceneController::Move() {
    // Anchors are fractions of the parent. Every page is first parked above the visible area, side
    // by side: page 2 gets x from 2 to 3 and y from 1 to 2.
    for (size_t i = 0; i < AllInOne.size(); ++i) {
        float f = static_cast<float>(i);
        AllInOne[i]->SetAnchorMax({f + 1.0f, 2.0f});
        AllInOne[i]->SetAnchorMin({f, 1.0f});
    }
    // The current page then fills the parent, from 0 to 1 on both axes. at() throws when the index
    // is out of range, so page 3 needs four entries in AllInOne.
    engine::RectTransform& page = *AllInOne.at(static_cast<size_t>(indexer));
    page.SetAnchorMax({1.0f, 1.0f});
    page.SetAnchorMin({0.0f, 0.0f});
    _contentBTN->SetAnchorMax({1.0f, 0.0f});
    _contentBTN->SetAnchorMin({0.0f, 0.0f});
}

engine::Routine TutorialSceneController::Wait(float seconds) {
    co_await engine::WaitSeconds{seconds};
    Next();
}

engine::Routine TutorialSceneController::LoadNextSceneAfter() {
    // Done before the wait, so that further taps do not start this routine again while the scene
    // is being left.
    _wholePanel->SetInteractable(false);
    _wholePanel->SetBlocksInput(false);
    co_await engine::WaitNextFrame{};
    LoadNextSceneAsync(Scene::ModeAR);
}
