#pragma once

#include <map>
#include <set>
#include <string>

#include "app/ModeSceneControllerBase.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "tracking/TrackingSystem.h"
#include "tracking/scene/CameraBackgroundComponent.h"
#include "tracking/scene/ImageTargetComponent.h"
#include "tracking/scene/TrackingDriver.h"

// The AR scene's tracking driver: loads the tracker data of the scene's target objects, runs the
// camera and the image tracker, and every frame rebuilds the shown dinosaurs and the animation
// buttons' bindings from nothing: all targets hidden and unbound, then each card found in this
// frame shown at its pose, turned and scaled by its RotateWithOneFinger and handed to the mode
// scene controller. Stops camera and tracker for good when the user leaves (back key held, or
// `nextScene` set).
//
// Creation: the camera background is looked up. Start: vertical sync off, target map built,
// tracker data added and loaded, camera started. Every frame: see OnFrame. Pause/resume: tracker
// and camera stopped / started again (options untouched). Destruction: normal tracking set, the
// tracker stopped and destroyed, the camera stopped.
class ImageTrackerController : public engine::Component {
public:
    // Answers SetNormalMode, SetExtendedMode and SetMultiMode by name, as controls bound to them
    // in the editor call them.
    ImageTrackerController();

    // [SECTION] lifecycle
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPause(bool paused) override;
    void OnDestroyed() override;
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] options, for controls
    void SetNormalMode();
    void SetExtendedMode();
    void SetMultiMode();

    // [SECTION] state others read
    engine::Ref<ModeSceneControllerBase> modeSceneController;
    bool nextScene = false;

private:
    void AddTrackerData();
    void DisableAllTrackables();
    void StartCamera();
    void StopCamera();
    void PauseStep(bool paused);
    // The tracking system of the app; null (with one error logged) when the app has none.
    tracking::TrackingSystem* Tracking();
    // The target object of a found target's name; null, with one warning per name, when the
    // scene holds none.
    tracking::ImageTargetComponent* TargetNamed(const std::string& name);

    std::map<std::string, engine::Ref<tracking::ImageTargetComponent>> _imageTrackablesMap;
    bool _startTrackerDone = false;
    bool _cameraStartDone = false;
    engine::Ref<tracking::CameraBackgroundComponent> _cameraBackground;
    bool _firedOnce = false;

    engine::Ref<tracking::TrackingDriver> _driver;  // the scene's, found on start
    bool _warnedNoTracking = false;
    std::set<std::string> _warnedUnknownTargets;
    std::set<const void*> _warnedNoRotate;
};
