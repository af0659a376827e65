#pragma once

#include <string>
#include <vector>

#include "tracking/CameraDevice.h"

namespace tracking {

// A camera device whose behaviour a test sets: the result code of Start(), the zoom range. It
// records every zoom request. Calls are appended to the shared call log given at construction.
class ScriptedCamera : public CameraDevice {
public:
    explicit ScriptedCamera(std::string* callLog = nullptr) : _callLog(callLog) {}

    // [SECTION] CameraDevice
    int Start() override;
    void Stop() override;
    bool IsStarted() const override { return _started; }
    std::string LastError() const override { return _lastError; }
    std::string Problem() const override { return _started ? _problem : std::string(); }
    float MaxZoom() const override { return _maxZoom; }
    bool SetZoom(float zoom) override;
    float Zoom() const override { return _zoom; }
    ImageIntrinsics Intrinsics() const override { return _intrinsics; }

    // [SECTION] script
    // What the following Start() calls return; any code other than CAMERA_START_SUCCESS leaves
    // the camera stopped and sets LastError() to `error` (or a default sentence).
    void SetStartResult(int code, std::string error = {});
    // What a started camera says keeps it from giving pictures (Problem()); empty: nothing.
    void SetProblem(std::string problem) { _problem = std::move(problem); }
    // The zoom range; 0 means the camera cannot zoom (SetZoom then returns false).
    void SetMaxZoom(float maxZoom) { _maxZoom = maxZoom; }
    // What Intrinsics() returns (default: a 640×480 picture with a 60° horizontal view).
    void SetIntrinsics(const ImageIntrinsics& intrinsics) { _intrinsics = intrinsics; }

    // [SECTION] record
    int StartCalls() const { return _startCalls; }
    int StopCalls() const { return _stopCalls; }
    // Every value passed to SetZoom, unclamped, in order.
    const std::vector<float>& ZoomRequests() const { return _zoomRequests; }

private:
    void Record(const std::string& call);

    std::string* _callLog = nullptr;
    int _startResult = CAMERA_START_SUCCESS;
    std::string _startError;
    std::string _lastError;
    std::string _problem;
    bool _started = false;
    float _maxZoom = 30.0f;
    float _zoom = 0.0f;
    ImageIntrinsics _intrinsics{554.26f, 554.26f, 320.0f, 240.0f, 640, 480};
    int _startCalls = 0;
    int _stopCalls = 0;
    std::vector<float> _zoomRequests;
};

}  // namespace tracking
