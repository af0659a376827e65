/*
 * Plays a camera from values set beforehand, with no device behind it. Start, Stop and SetZoom go
 * to the shared log even when they are refused or change nothing.
 */
#include "tracking/ScriptedCamera.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tracking {

int ScriptedCamera::Start() {
    ++_startCalls;
    // A running camera reports success whatever result is scripted; a new failure code shows only
    // after Stop().
    if (_started) {
        Record("camera.start=0;");
        return CAMERA_START_SUCCESS;
    }
    Record("camera.start=" + std::to_string(_startResult) + ";");
    if (_startResult != CAMERA_START_SUCCESS) {
        _lastError = _startError.empty() ? "scripted camera: start refused with code " +
                                               std::to_string(_startResult)
                                         : _startError;
        return _startResult;
    }
    _lastError.clear();
    _started = true;
    return CAMERA_START_SUCCESS;
}

void ScriptedCamera::Stop() {
    ++_stopCalls;
    Record("camera.stop;");
    _started = false;
}

bool ScriptedCamera::SetZoom(float zoom) {
    _zoomRequests.push_back(zoom);
    std::ostringstream call;
    call << "camera.zoom(" << zoom << ");";
    Record(call.str());
    // The request is already recorded and logged here, but the zoom in force stays as it was.
    if (_maxZoom <= 0.0f) {
        return false;
    }
    // With a maximum of 30, 45 becomes 30 and -2 becomes 0. Infinity and NaN become 0, as
    // std::clamp would let NaN through.
    _zoom = std::isfinite(zoom) ? std::clamp(zoom, 0.0f, _maxZoom) : 0.0f;
    return true;
}

void ScriptedCamera::SetStartResult(int code, std::string error) {
    _startResult = code;
    _startError = std::move(error);
}

void ScriptedCamera::Record(const std::string& call) {
    if (_callLog != nullptr) {
        *_callLog += call;
    }
}

}  // namespace tracking
