#pragma once

#include <cstdint>

namespace engine {

// Frame time. It only moves in Engine::Step, by the frame time the caller passes.
class Time {
public:
    // [SECTION] reading
    float DeltaTime() const { return static_cast<float>(_deltaTime); }  // scaled, seconds
    float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDeltaTime); }
    double Now() const { return _time; }          // scaled seconds since launch
    double RealNow() const { return _realTime; }  // unscaled seconds since launch
    float TimeScale() const { return _timeScale; }
    uint64_t FrameCount() const { return _frameCount; }
    // 0: frames are not tied to the display refresh; n: one frame every n refreshes.
    int VSyncCount() const { return _vSyncCount; }

    // [SECTION] settings
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
    void SetVSyncCount(int count) { _vSyncCount = count < 0 ? 0 : count; }

    // Called by the engine at the start of a frame.
    void Advance(double unscaledSeconds) {
        _unscaledDeltaTime = unscaledSeconds;
        _deltaTime = unscaledSeconds * _timeScale;
        _time += _deltaTime;
        _realTime += unscaledSeconds;
        ++_frameCount;
    }

private:
    double _deltaTime = 0.0;
    double _unscaledDeltaTime = 0.0;
    double _time = 0.0;
    double _realTime = 0.0;
    float _timeScale = 1.0f;
    uint64_t _frameCount = 0;
    int _vSyncCount = 1;
};

}  // namespace engine
