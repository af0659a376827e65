#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/render/Camera.h"
#include "tracking/TrackingSystem.h"

namespace tracking {

// The per-frame tracking driver of the AR scene: while a scene holds one, the TrackingService
// refreshes the tracking state once a frame, before the components' per-frame calls, and then
// calls AfterRefresh here, which
// - gives the AR camera (`_arCamera`, at the scene's origin) the tracking camera's intrinsics, so
//   that a posed model stands on its card in the picture;
// - watches for a running camera that stops delivering pictures (a webcam unplugged, a video
//   file at its end): after STALL_SECONDS of real time without a new picture the camera counts as
//   stalled, which is said once in the log; the tracking controller then shows no card until
//   pictures come again (it retries the camera when the app is resumed).
class TrackingDriver : public engine::Component {
public:
    static constexpr double STALL_SECONDS = 1.0;

    // [SECTION] editor values
    engine::Ref<engine::Camera> _arCamera;

    // [SECTION] per frame (called by the TrackingService)
    void AfterRefresh(TrackingSystem& system);

    // [SECTION] reading
    bool IsCameraStalled() const { return _stalled; }
    // What keeps the camera from giving pictures, as a sentence for the screen: the camera's own
    // words where it has them (CameraDevice::Problem), else CAMERA_GIVES_NO_PICTURE for a camera
    // that did not start or stalled; empty while it works or is starting.
    const std::string& CameraProblem() const { return _problem; }
    static constexpr const char* CAMERA_GIVES_NO_PICTURE =
        "The camera gives no picture. Check that no other app uses it, then come back to the app.";
    // Refreshes run since the scene opened.
    int64_t Refreshes() const { return _refreshes; }

    void Inspect(nlohmann::json& properties) const override;

private:
    std::string _problem;
    int64_t _refreshes = 0;
    int64_t _lastFrame = -1;
    double _lastNewFrameAt = 0.0;
    bool _watching = false;
    bool _stalled = false;
};

}  // namespace tracking
