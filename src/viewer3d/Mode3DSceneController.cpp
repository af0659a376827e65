/*
 * Sets up and runs the 3D viewer page. Init picks one of two models by MenuData::currentItem,
 * binds its animation handlers to the page's buttons, hands its facts to the carousel and
 * activates only that model. OnFrame turns the model with one-finger drags and ties the sound's
 * volume to the main camera's field of view. The menu item is read once for the binding but again
 * on each drag, so it has to stay the same while the scene is open.
 */
#include "viewer3d/Mode3DSceneController.h"

#include <nlohmann/json.hpp>

#include "app/MenuData.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

namespace {

constexpr engine::Vector3 UP{0.0f, 1.0f, 0.0f};

}  // namespace

// [SECTION] set-up

void Mode3DSceneController::Init() {
    GetEngine().GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    _page3dView->BackButton().AddListener(
        engine::Action(this, &Mode3DSceneController::OnBackAction));
    WireScreenshotButton();
    OnDeactiveAnimButtons();
    // Both models are unbound before the chosen one is bound, so a repeated Init does not make a
    // press run an animation handler twice.
    RemoveComponentFromSubscribe(_menuItemOne.Get());
    RemoveComponentFromSubscribe(_menuItemTwo.Get());

    // Any item other than ModelOne leads to the second model here.
    bool modelOne = MenuData::currentItem == Menu::ModelOne;
    TrackerComponentBase* chosen = modelOne
                                       ? static_cast<TrackerComponentBase*>(_menuItemOne.Get())
                                       : static_cast<TrackerComponentBase*>(_menuItemTwo.Get());
    // A reference, not a copy: the carousel keeps only a view of the list, and a local copy would
    // be gone once Init returns.
    const auto& facts = modelOne ? _tRexFacts : _spinosaurusFacts;

    AddComponentOnSubscribe(chosen);
    OnActiveAnimButtons();
    _factsView->Initialize(facts);
    if (chosen) {
        _audioSrc = chosen->Object().GetComponentInChildren<engine::AudioPlayer>(false);
    }
    _menuItemOne->Object().SetActive(modelOne);
    _menuItemTwo->Object().SetActive(!modelOne);
}

void Mode3DSceneController::WireScreenshotButton() {
    _page3dView->ScreenshotButton().AddListener(engine::Action(
        _captureScreenshotController.Get(), &CaptureScreenshotController::CaptureScreenshot));
}

// [SECTION] the model-button contract

template <class T>
void Mode3DSceneController::Bind(T& component, bool add) {
    // Serves either model type, as long as T has the three OnAnimation handlers. Newly built
    // actions are enough for removal, because RemoveListener compares target and operation rather
    // than the action object.
    AnimationButtonsDino& buttons = _page3dView->Landscape();
    engine::Action walk(&component, &T::OnAnimationWalk);
    engine::Action growl(&component, &T::OnAnimationGrowl);
    engine::Action run(&component, &T::OnAnimationRun);
    if (add) {
        buttons.WalkButton().AddListener(walk);
        buttons.GrowlButton().AddListener(growl);
        buttons.RunButton().AddListener(run);
    } else {
        buttons.WalkButton().RemoveListener(walk);
        buttons.GrowlButton().RemoveListener(growl);
        buttons.RunButton().RemoveListener(run);
    }
}

void Mode3DSceneController::AddComponentOnSubscribe(TrackerComponentBase* componentBase) {
    // Bind needs the concrete type to name its member functions. A null pointer or another
    // component type matches neither cast, and no button is bound.
    if (auto* tRex = dynamic_cast<TRexComponent*>(componentBase)) {
        Bind(*tRex, true);
    } else if (auto* spinosaurus = dynamic_cast<SpinosaurusComponent*>(componentBase)) {
        Bind(*spinosaurus, true);
    }
}

void Mode3DSceneController::RemoveComponentFromSubscribe(TrackerComponentBase* componentBase) {
    if (auto* tRex = dynamic_cast<TRexComponent*>(componentBase)) {
        Bind(*tRex, false);
    } else if (auto* spinosaurus = dynamic_cast<SpinosaurusComponent*>(componentBase)) {
        Bind(*spinosaurus, false);
    }
}

void Mode3DSceneController::OnActiveAnimButtons() {
    _page3dView->OnActiveAnimButtons();
}

void Mode3DSceneController::OnDeactiveAnimButtons() {
    _page3dView->OnDeactiveAnimButtons();
}

// [SECTION] every frame

void Mode3DSceneController::OnFrame() {
    engine::Engine& engine = GetEngine();
    const engine::Input& input = engine.GetInput();
    // One finger only, so that the two-finger zoom of FieldOfViewPinch does not turn the model as
    // well.
    if (input.TouchCount() == 1 && input.GetTouch(0).phase == engine::TouchPhase::Moved) {
        float dx = input.GetTouch(0).deltaPosition.x;
        // A drag to the right (positive dx) gives a negative angle about the model's own up axis.
        // Example: dx 10, sensitivity 5 and a frame of 0.02 s give -1.
        float angle = -(dx * _sensitivity * engine.GetTime().DeltaTime());
        if (MenuData::currentItem == Menu::ModelOne) {
            _menuItemOne->GetTransform().Rotate(UP, angle, engine::Space::Self);
        }
        if (MenuData::currentItem == Menu::ModelTwo) {
            _menuItemTwo->GetTransform().Rotate(UP, angle, engine::Space::Self);
        }
    }

    if (engine::AudioPlayer* audio = _audioSrc.Get()) {
        if (engine::Camera* camera = MainCamera()) {
            // The closer the view, the louder the sound: 20 degrees give 1.0, 30 give 0.75 and 40
            // give 0.5. Wider views would go on down to 0 at 60, but the floor below holds them at
            // 0.5. The constants repeat the default limits of FieldOfViewPinch and do not follow
            // if those are changed in the editor.
            audio->SetVolume(1.0f - (camera->FieldOfView() - 20.0f) / 40.0f);
            if (audio->Volume() < 0.5f) {
                audio->SetVolume(0.5f);
            }
        }
    }
}

engine::Camera* Mode3DSceneController::MainCamera() const {
    // Searched anew on each call, so a main camera that is switched or replaced is picked up; the
    // first match wins. Without one OnFrame leaves the volume as it is.
    for (engine::Camera* camera : GetEngine().FindComponents<engine::Camera>()) {
        if (camera->IsMain()) {
            return camera;
        }
    }
    return nullptr;
}

// [SECTION] navigation

void Mode3DSceneController::OnBackAction() {
    LoadNextSceneAsync(Scene::Menu);
}

void Mode3DSceneController::Inspect(nlohmann::json& p) const {
    p["sensitivity"] = _sensitivity;
    engine::AudioPlayer* audio = _audioSrc.Get();
    // Reported as null when Init found no audio player or the reference no longer leads to one.
    p["audioSource"] = audio ? nlohmann::json(audio->Object().Path()) : nlohmann::json(nullptr);
}
