/*
 * Runs the camera and the image tracker and rebuilds what is shown on each frame. Starting gathers
 * the scene's targets by name, loads their tracker data and starts the camera, while the tracker
 * itself waits for the first frame. A frame hides and unbinds the mapped targets, draws the camera
 * picture, then shows, turns and binds the targets that were found. Two flags remember whether
 * tracker and camera are started, so that pausing, resuming and leaving can share PauseStep.
 */
#include "ar/ImageTrackerController.h"

#include <nlohmann/json.hpp>

#include "ar/RotateWithOneFinger.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "models/TrackerComponentBase.h"
#include "tracking/scene/TrackingDriver.h"
#include "tracking/scene/TrackingService.h"

namespace {
constexpr const char* NO_MODE_SCENE_CONTROLLER = "WTF? Where is mode scene controller?";
}  // namespace

// [SECTION] lifecycle

ImageTrackerController::ImageTrackerController() {
    DeclareOperation("SetNormalMode", [this] { SetNormalMode(); });
    DeclareOperation("SetExtendedMode", [this] { SetExtendedMode(); });
    DeclareOperation("SetMultiMode", [this] { SetMultiMode(); });
}

void ImageTrackerController::OnCreate() {
    _cameraBackground = GetEngine().FindComponent<tracking::CameraBackgroundComponent>();
    if (!_cameraBackground) {
        GetEngine().GetLog().Error(
            "ImageTrackerController: the camera background component cannot be found in the "
            "scene; the camera picture is not drawn");
    }
}

void ImageTrackerController::OnStart() {
    GetEngine().GetTime().SetVSyncCount(0);

    _imageTrackablesMap.clear();
    std::set<std::string> warnedDuplicates;
    for (engine::SceneObject* object : Object().GetScene().AllObjects()) {
        auto* target = object->GetComponent<tracking::ImageTargetComponent>();
        if (target == nullptr) {
            continue;
        }
        // emplace leaves an existing entry alone, so the first object with a name keeps it. The
        // set limits the warning to one per name: three objects sharing a name are reported once,
        // not twice.
        auto [entry, added] = _imageTrackablesMap.emplace(target->_targetName, target);
        if (!added && warnedDuplicates.insert(target->_targetName).second) {
            GetEngine().GetLog().Warning("ImageTrackerController: two target objects are named '" +
                                         target->_targetName + "' (" +
                                         entry->second->Object().Path() + " and " + object->Path() +
                                         "); the first is used, the others are never shown");
        }
    }

    modeSceneController = GetEngine().FindComponent<ModeSceneControllerBase>();
    _driver = GetEngine().FindComponent<tracking::TrackingDriver>();
    // The map must be filled before this, since the data files are read from its targets. The
    // camera comes last, once the data is loaded.
    AddTrackerData();
    StartCamera();
}

// The order matters: leaving is checked first, then the tracker is started if needed, then the old
// cards are cleared, and only then are new results read.
void ImageTrackerController::OnFrame() {
    if (_firedOnce) {
        return;
    }
    tracking::TrackingSystem* tracking = Tracking();
    if (tracking == nullptr) {
        return;
    }
    // Leaving stops tracker and camera through the same step as a pause. _firedOnce then ends
    // later frames at the top, so the block below cannot start the tracker again.
    if (GetEngine().GetInput().BackKey() || nextScene) {
        PauseStep(true);
        _firedOnce = true;
        return;
    }
    // The options are set only on this path. A resume starts the tracker in PauseStep and sets the
    // flag itself, so this block is skipped then and the options are not set again.
    if (!_startTrackerDone) {
        tracking->StartTracker(tracking::TrackerKind::Image);
        tracking->SetTrackingOption(tracking::TrackingOption::MultiTarget);
        tracking->SetTrackingOption(tracking::TrackingOption::JitterReduction);
        _startTrackerDone = true;
    }

    // Clearing comes before the early returns below, so a frame without a state or with a stalled
    // camera ends with the mapped cards hidden and the buttons off.
    DisableAllTrackables();

    std::shared_ptr<const tracking::TrackingState> state = tracking->CurrentState();
    if (!state) {
        return;
    }
    // A camera that stopped delivering pictures would leave its last cards on screen for good:
    // while it is stalled, no card counts as seen.
    const tracking::TrackingDriver* driver = _driver.Get();
    if (driver != nullptr && driver->IsCameraStalled()) {
        return;
    }
    if (tracking::CameraBackgroundComponent* background = _cameraBackground.Get()) {
        background->Draw(state);
    }

    // The picture above was drawn with the state as it stood before this call, while the cards
    // come from the updated one. Holding `updated` in a variable keeps that state alive while
    // `result` is read.
    std::shared_ptr<const tracking::TrackingState> updated = tracking->UpdateState();
    const tracking::TrackingResult& result = updated->Result();
    for (size_t i = 0; i < result.Count(); ++i) {
        const tracking::FoundTarget& found = result.At(i);
        tracking::ImageTargetComponent* target = TargetNamed(found.name);
        if (target == nullptr) {
            continue;
        }
        // From here on the card is visible; what is missing further down only takes abilities
        // away. Without a mode controller it is still turned and resized but not bound to the
        // buttons, and without a TrackerComponentBase it is neither turned nor bound.
        target->Show(found.id, found.name, found.pose);
        ModeSceneControllerBase* controller = modeSceneController.Get();
        if (controller == nullptr) {
            GetEngine().GetLog().Error(NO_MODE_SCENE_CONTROLLER);
        }
        engine::SceneObject& object = target->Object();
        auto* component = object.GetComponent<TrackerComponentBase>();
        auto* rotate = object.GetComponent<RotateWithOneFinger>();
        if (component == nullptr) {
            continue;
        }
        if (rotate != nullptr && object.ChildCount() > 0) {
            rotate->RotateWithFingetMethod(object.Child(0)->GetTransform());
        } else if (_warnedNoRotate.insert(&object).second) {
            GetEngine().GetLog().Warning(
                "ImageTrackerController: target object " + object.Path() +
                (rotate == nullptr ? " has no RotateWithOneFinger" : " has no model child") +
                "; its dinosaur is shown and bound but cannot be turned or resized");
        }
        // This undoes, for a found card, the unbinding done by DisableAllTrackables earlier in the
        // frame. With two cards in view both components are added, and the buttons are simply
        // activated twice.
        if (controller != nullptr) {
            controller->AddComponentOnSubscribe(component);
            controller->OnActiveAnimButtons();
        }
    }
}

void ImageTrackerController::OnPause(bool paused) {
    PauseStep(paused);
}

// The tracker is stopped before it is destroyed, and the camera goes last. If leaving or a pause
// already stopped the camera, StopCamera sees its flag cleared and does nothing.
void ImageTrackerController::OnDestroyed() {
    _imageTrackablesMap.clear();
    tracking::TrackingSystem* tracking = Tracking();
    if (tracking == nullptr) {
        return;
    }
    tracking->SetTrackingOption(tracking::TrackingOption::Normal);
    tracking->StopTracker();
    tracking->DestroyTracker();
    StopCamera();
}

// [SECTION] options

void ImageTrackerController::SetNormalMode() {
    if (auto* tracking = Tracking()) {
        tracking->SetTrackingOption(tracking::TrackingOption::Normal);
    }
}

void ImageTrackerController::SetExtendedMode() {
    if (auto* tracking = Tracking()) {
        tracking->SetTrackingOption(tracking::TrackingOption::Extended);
    }
}

void ImageTrackerController::SetMultiMode() {
    if (auto* tracking = Tracking()) {
        tracking->SetTrackingOption(tracking::TrackingOption::MultiTarget);
    }
}

// [SECTION] steps

void ImageTrackerController::AddTrackerData() {
    tracking::TrackingSystem* tracking = Tracking();
    if (tracking == nullptr) {
        return;
    }
    const engine::Application& app = GetEngine().GetApplication();
    for (const auto& [name, ref] : _imageTrackablesMap) {
        const tracking::ImageTargetComponent* target = ref.Get();
        if (target == nullptr || target->_trackerDataFile.empty()) {
            continue;
        }
        if (target->_storage == tracking::TrackerDataStorage::AbsolutePath) {
            tracking->AddTrackerData(target->_trackerDataFile, false);
        } else if (app.GetPlatform() == engine::Platform::Android) {
            tracking->AddTrackerData(target->_trackerDataFile, true);
        } else {
            tracking->AddTrackerData(app.RawFilesPath().string() + "/" + target->_trackerDataFile,
                                     false);
        }
    }
    // Loading runs once, after the loop has added the files of all targets.
    tracking->LoadTrackerData();
}

void ImageTrackerController::DisableAllTrackables() {
    // The controller is looked up anew here on each call, not taken from modeSceneController.
    auto* controller = GetEngine().FindComponent<ModeSceneControllerBase>();
    if (controller != nullptr) {
        controller->OnDeactiveAnimButtons();
    }
    for (const auto& [name, ref] : _imageTrackablesMap) {
        tracking::ImageTargetComponent* target = ref.Get();
        if (target == nullptr) {
            continue;
        }
        auto* component = target->Object().GetComponent<TrackerComponentBase>();
        if (controller == nullptr) {
            GetEngine().GetLog().Error(NO_MODE_SCENE_CONTROLLER);
        } else {
            // Unbinding comes before hiding, so the buttons let go of a dinosaur before it
            // disappears. OnFrame binds it again if its card is found.
            controller->RemoveComponentFromSubscribe(component);
        }
        target->Hide();
    }
}

void ImageTrackerController::StartCamera() {
    if (_cameraStartDone) {
        return;
    }
    tracking::TrackingSystem* tracking = Tracking();
    if (tracking == nullptr) {
        return;
    }
    GetEngine().GetLog().Info("ImageTrackerController: starting the camera");
    const int result = tracking->Camera().Start();
    // The flag is set only on success. After a failed start it stays false, so StopCamera has
    // nothing to stop and the next resume comes through here again.
    if (result == tracking::CAMERA_START_SUCCESS) {
        _cameraStartDone = true;
    } else {
        GetEngine().GetLog().Warning("ImageTrackerController: the camera did not start (" +
                                     tracking->Camera().LastError() +
                                     "); it is tried again when the app is resumed");
    }
}

void ImageTrackerController::StopCamera() {
    if (!_cameraStartDone) {
        return;
    }
    tracking::TrackingSystem* tracking = Tracking();
    if (tracking == nullptr) {
        return;
    }
    GetEngine().GetLog().Info("ImageTrackerController: stopping the camera");
    tracking->Camera().Stop();
    _cameraStartDone = false;
}

// Pausing stops the tracker before the camera that feeds it, and resuming starts them in the
// opposite order. Setting _startTrackerDone on resume keeps OnFrame from starting the tracker a
// second time.
void ImageTrackerController::PauseStep(bool paused) {
    tracking::TrackingSystem* tracking = Tracking();
    if (tracking == nullptr) {
        return;
    }
    if (paused) {
        tracking->StopTracker();
        _startTrackerDone = false;
        StopCamera();
    } else {
        StartCamera();
        tracking->StartTracker(tracking::TrackerKind::Image);
        _startTrackerDone = true;
    }
}

// [SECTION] helpers

tracking::TrackingSystem* ImageTrackerController::Tracking() {
    // The service is looked up on each call, so callers must check for null every time; only the
    // error message is held back after the first.
    auto* service = GetEngine().GetSystem<tracking::TrackingService>();
    if (service == nullptr) {
        if (!_warnedNoTracking) {
            GetEngine().GetLog().Error(
                "ImageTrackerController: the app has no tracking system; no card can be seen");
            _warnedNoTracking = true;
        }
        return nullptr;
    }
    return &service->System();
}

tracking::ImageTargetComponent* ImageTrackerController::TargetNamed(const std::string& name) {
    // find is used because operator[] would add an empty entry for an unknown name. An entry whose
    // object is gone fails the second test and ends in the same warning and null.
    auto it = _imageTrackablesMap.find(name);
    if (it != _imageTrackablesMap.end() && it->second) {
        return it->second.Get();
    }
    if (_warnedUnknownTargets.insert(name).second) {
        GetEngine().GetLog().Warning("ImageTrackerController: the tracker found the card '" + name +
                                     "', but no target object of the scene has that target name; "
                                     "the card is ignored");
    }
    return nullptr;
}

void ImageTrackerController::Inspect(nlohmann::json& p) const {
    p["startTrackerDone"] = _startTrackerDone;
    p["cameraStartDone"] = _cameraStartDone;
    p["nextScene"] = nextScene;
    p["firedOnce"] = _firedOnce;
    p["targets"] = _imageTrackablesMap.size();
}
