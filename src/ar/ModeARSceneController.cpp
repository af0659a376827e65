/*
 * Runs the AR screen by wiring buttons, orientation events and the help overlay to objects that do
 * the real work. Tracked dinosaurs come in as a base pointer, are told apart by run-time type, and
 * have their animation methods bound to both button layouts at once, so turning the device only
 * swaps visibility and never rebinds. The orientation subscription is keyed by this object and has
 * to be undone on destruction. Leaving the scene goes through a flag on the tracking driver and a
 * short delayed load.
 */
#include "ar/ModeARSceneController.h"

#include "app/PlayerPrefsController.h"
#include "ar/DeviceOrientationManager.h"
#include "ar/ImageTrackerController.h"
#include "engine/Engine.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"
#include "ui/CanvasGroupSetActive.h"

void ModeARSceneController::Init() {
    GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::AutoRotation);
    // The lambda holds a bare pointer to this controller, and the same pointer is the key that
    // OnDestroyed passes to Unsubscribe. Without that call the static event would keep calling a
    // destroyed object.
    DeviceOrientationManager::OnOrientationChange.Subscribe(
        this, [this](engine::DeviceOrientation o) { OrientationChangeHandler(o); });
}

void ModeARSceneController::OnStart() {
    // SetActive on the panel stores the flag tested here, so the overlay opens by itself only
    // until it has been shown once.
    if (!PlayerPrefsController::instance->WasTutorialActivated()) {
        _tutorialPanel->SetActive();
    }
    _backToMenu.AddListener(engine::Action(this, &ModeARSceneController::ButtonBackHandler));
    _screenshotBTN.AddListener(engine::Action(_captureScreenshotController.Get(),
                                              &CaptureScreenshotController::CaptureScreenshot));
    _tutorialBTN.AddListener(engine::Action(_tutorialPanel.Get(), &TutorialControll::SetActive));
}

void ModeARSceneController::OnFrame() {
    // The lock needs no release here: closing the panel drops its opacity to 0 and requests
    // auto-rotation itself. Comparing the orientation first avoids repeating the request once
    // portrait is in force.
    if (_tutorialPanel->IsActive() &&
        GetEngine().GetScreen().Orientation() != engine::ScreenOrientation::Portrait) {
        GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::Portrait);
    }
}

void ModeARSceneController::OnDestroyed() {
    DeviceOrientationManager::OnOrientationChange.Unsubscribe(this);
}

void ModeARSceneController::ButtonBackHandler() {
    // The tracker may be missing; the menu is then still loaded.
    if (auto* tracker = GetEngine().FindComponent<ImageTrackerController>()) {
        tracker->nextScene = true;
    }
    StartRoutine(waitAlittle());
}

engine::Routine ModeARSceneController::waitAlittle() {
    co_await engine::WaitSeconds{0.1f};
    LoadNextSceneAsync(Scene::Menu);
}

void ModeARSceneController::AddComponentOnSubscribe(TrackerComponentBase* componentBase) {
    if (componentBase == nullptr) {
        return;
    }
    AnimationButtonsDino& portrait = _pageARView->Portrait();
    AnimationButtonsDino& landscape = _pageARView->Landscape();
    // A component of neither dinosaur type passes both casts and binds nothing. This method adds
    // listeners without clearing earlier ones, which is left to RemoveComponentFromSubscribe.
    if (auto* trex = dynamic_cast<TRexComponent*>(componentBase)) {
        portrait.WalkButton().AddListener(engine::Action(trex, &TRexComponent::OnAnimationWalk));
        landscape.WalkButton().AddListener(engine::Action(trex, &TRexComponent::OnAnimationWalk));
        portrait.GrowlButton().AddListener(engine::Action(trex, &TRexComponent::OnAnimationGrowl));
        landscape.GrowlButton().AddListener(engine::Action(trex, &TRexComponent::OnAnimationGrowl));
        portrait.RunButton().AddListener(engine::Action(trex, &TRexComponent::OnAnimationRun));
        landscape.RunButton().AddListener(engine::Action(trex, &TRexComponent::OnAnimationRun));
    }
    if (auto* spino = dynamic_cast<SpinosaurusComponent*>(componentBase)) {
        portrait.WalkButton().AddListener(
            engine::Action(spino, &SpinosaurusComponent::OnAnimationWalk));
        landscape.WalkButton().AddListener(
            engine::Action(spino, &SpinosaurusComponent::OnAnimationWalk));
        portrait.GrowlButton().AddListener(
            engine::Action(spino, &SpinosaurusComponent::OnAnimationGrowl));
        landscape.GrowlButton().AddListener(
            engine::Action(spino, &SpinosaurusComponent::OnAnimationGrowl));
        portrait.RunButton().AddListener(
            engine::Action(spino, &SpinosaurusComponent::OnAnimationRun));
        landscape.RunButton().AddListener(
            engine::Action(spino, &SpinosaurusComponent::OnAnimationRun));
    }
}

// The argument is ignored: all six buttons lose their listeners, whichever dinosaur put them
// there. A dinosaur still in view must be added again afterwards to react to taps.
void ModeARSceneController::RemoveComponentFromSubscribe(TrackerComponentBase* /*componentBase*/) {
    AnimationButtonsDino& portrait = _pageARView->Portrait();
    AnimationButtonsDino& landscape = _pageARView->Landscape();
    portrait.WalkButton().RemoveAllListeners();
    landscape.WalkButton().RemoveAllListeners();
    portrait.GrowlButton().RemoveAllListeners();
    landscape.GrowlButton().RemoveAllListeners();
    portrait.RunButton().RemoveAllListeners();
    landscape.RunButton().RemoveAllListeners();
}

void ModeARSceneController::OnActiveAnimButtons() {
    _pageARView->OnActiveAnimButtons();
}

void ModeARSceneController::OnDeactiveAnimButtons() {
    _pageARView->OnDeactiveAnimButtons();
}

void ModeARSceneController::OrientationChangeHandler(engine::DeviceOrientation orientation) {
    // Every value other than the two portrait ones selects the landscape layout.
    if (orientation == engine::DeviceOrientation::Portrait ||
        orientation == engine::DeviceOrientation::PortraitUpsideDown) {
        CanvasGroupSetActive(*_landscapeContent, false);
        CanvasGroupSetActive(*_portraitContent, true);
    } else {
        CanvasGroupSetActive(*_landscapeContent, true);
        CanvasGroupSetActive(*_portraitContent, false);
    }
}

// The leading :: in the body is essential; without it the name would resolve to this member, which
// would call itself without end.
void ModeARSceneController::CanvasGroupSetActive(engine::UiGroup& group, bool isActive) {
    ::CanvasGroupSetActive(group, isActive);
}
