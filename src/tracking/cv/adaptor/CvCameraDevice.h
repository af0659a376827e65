#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "tracking/CameraDevice.h"
#include "tracking/cv/camera/CameraSource.h"

namespace tracking::cv {

// The camera device on top of a camera source. Zoom steps map to the source's magnification:
// step s is 1 + s / STEPS_PER_MAGNIFICATION times, so a source zooming up to 4× offers 30 steps.
//
// Threads: the CameraDevice calls belong to the main thread. Read() alone may be called from
// one other thread (the tracking system's camera reader) while they run: every use of the source
// holds the source's lock. While the camera runs, Intrinsics() and MaxZoom() answer from what the
// last read, start or zoom left, a zoom to the step in force changes nothing, and a zoom asked for
// while a picture is being read is applied by the reader before its next one (Intrinsics()
// follows with that picture), so the main thread waits for a read only to start or stop.
class CvCameraDevice : public CameraDevice {
public:
    static constexpr float STEPS_PER_MAGNIFICATION = 10.0f;

    // `source` may be null (no camera configured); it must outlive the device.
    explicit CvCameraDevice(CameraSource* source) : _source(source) {}

    int Start() override;
    // Runs the stop hook first (the reader thread ends there), then closes the source.
    void Stop() override;
    bool IsStarted() const override { return _started; }
    std::string LastError() const override { return _lastError; }
    std::string Problem() const override;
    float MaxZoom() const override;
    bool SetZoom(float zoom) override;
    float Zoom() const override { return _zoom; }
    // The source's intrinsics at its frame size (a 60° horizontal view when it reports none).
    ImageIntrinsics Intrinsics() const override;
    // Handed to the source before its next picture (at once while nothing reads it).
    void SetUpright(bool upright) override;

    // [SECTION] for the tracking system
    // Reads the source's next frame and the intrinsics it was taken with; false when the
    // source is closed or delivers nothing.
    bool Read(CameraFrame& frame, CameraIntrinsics& intrinsics);
    // The source's description ("virtual camera"), for messages.
    std::string Describe() const;
    // Called at the start of every Stop(), on the calling thread.
    void SetStopHook(std::function<void()> hook) { _stopHook = std::move(hook); }

    CameraSource* Source() const { return _source; }

private:
    // Needs _sourceMutex.
    ImageIntrinsics ComputeIntrinsics() const;
    void Remember(const ImageIntrinsics& intrinsics) const;

    CameraSource* _source;
    bool _started = false;
    std::string _lastError;
    float _zoom = 0.0f;
    bool _zoomApplied = false;  // the source took _zoom (while started)
    float _maxZoom = 1.0f;      // the source's, while started
    std::function<void()> _stopHook;

    mutable std::mutex _sourceMutex;  // every call on *_source
    // What the main thread and the reader hand each other, under _stateMutex.
    mutable std::mutex _stateMutex;
    mutable bool _haveIntrinsics = false;
    mutable ImageIntrinsics _intrinsics;
    float _pendingZoom = 0.0f;  // a magnification the reader applies before its next read
    int _upright = -1;          // what the source was last told: -1 nothing, 0 turned, 1 upright
    int _pendingUpright = -1;   // what the reader tells it before its next read
};

}  // namespace tracking::cv
