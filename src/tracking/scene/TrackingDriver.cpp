/*
 * Runs after each tracking refresh: copies the camera's intrinsics to the AR camera, then judges
 * from the frame number and the real clock whether pictures still arrive. The steps return early,
 * so the stall test is reached only for a started camera whose frame number has not changed.
 */
#include "tracking/scene/TrackingDriver.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace tracking {

void TrackingDriver::AfterRefresh(TrackingSystem& system) {
    ++_refreshes;
    CameraDevice& camera = system.Camera();
    if (engine::Camera* arCamera = _arCamera.Get()) {
        const ImageIntrinsics k = camera.Intrinsics();
        if (k.Valid()) {
            arCamera->SetIntrinsics({k.fx, k.fy, k.cx, k.cy, k.width, k.height});
        }
    }

    const double now = GetEngine().GetTime().RealNow();
    if (!camera.IsStarted()) {
        _watching = false;
        _stalled = false;
        // A camera asked to start that could not (LastError says why, for the log).
        _problem = camera.LastError().empty() ? "" : CAMERA_GIVES_NO_PICTURE;
        return;
    }
    _problem = camera.Problem();
    auto state = system.CurrentState();
    // No state counts as frame -1, so a started camera that never delivers a first picture runs
    // into the stall as well.
    const int64_t frame = state ? state->Frame() : -1;
    if (!_watching || frame != _lastFrame) {
        // A camera just started, or a new picture: the camera is alive.
        _watching = true;
        _lastFrame = frame;
        _lastNewFrameAt = now;
        if (_stalled && frame >= 0) {
            GetEngine().GetLog().Info("The camera delivers pictures again");
        }
        _stalled = false;
        return;
    }
    // `_problem` was overwritten above, so a lasting stall has to fill it in again on each
    // refresh.
    if (_stalled && _problem.empty()) {
        _problem = CAMERA_GIVES_NO_PICTURE;
    }
    // With the last new picture at 10.0 s, 10.9 changes nothing and 11.0 stalls; setting
    // `_stalled` keeps the warning to one per stall.
    if (!_stalled && now - _lastNewFrameAt >= STALL_SECONDS) {
        _stalled = true;
        if (_problem.empty()) {
            _problem = CAMERA_GIVES_NO_PICTURE;
        }
        std::string reason = camera.LastError();
        GetEngine().GetLog().Warning(
            "The camera stopped delivering pictures" + (reason.empty() ? "" : " (" + reason + ")") +
            "; no card can be seen until it comes back. It is tried again when the app is "
            "resumed: check that the camera is connected and not used by another program.");
    }
}

void TrackingDriver::Inspect(nlohmann::json& p) const {
    p["refreshes"] = _refreshes;
    p["cameraStalled"] = _stalled;
    p["cameraProblem"] = _problem;
}

}  // namespace tracking
