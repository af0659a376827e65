#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tracking/TrackingSystem.h"
#include "tracking/cv/adaptor/CvCameraDevice.h"
#include "tracking/cv/adaptor/TrackedCameraSource.h"
#include "tracking/cv/adaptor/TrackerDataQueue.h"

namespace tracking::cv {

// The tracking system whose tracker runs apart from the app (a browser's Web Worker), on a camera
// that delivers each frame with its answer (TrackedCameraSource). The app's frame never waits for
// tracking: Refresh() takes the newest answered frame, if one arrived, and makes it the current
// state, its picture with its own cards. Tracker data is read and checked here (names, errors, at
// once, as the app expects) and handed to the tracker as bytes; starting, stopping and options
// make a new generation, and an answer of an older one shows no cards. UpdateState() cannot track
// anything itself: it gives the current state again, without cards while its answer is of an
// older generation.
class WorkerTracking : public TrackingSystem {
public:
    struct Settings {
        std::string packageFolder;  // where tracker data of the app's package lies
    };

    WorkerTracking(std::unique_ptr<TrackedCameraSource> source, Settings settings);
    ~WorkerTracking() override;

    // [SECTION] TrackingSystem
    void SetMessageSink(TrackingMessageSink sink) override { _sink = std::move(sink); }
    void AddTrackerData(const std::string& file, bool inAppPackage) override;
    bool LoadTrackerData() override;
    std::vector<std::string> LoadErrors() const override { return _queue.Errors(); }
    std::vector<std::string> TargetNames() const override { return _names; }
    CameraDevice& Camera() override { return _camera; }
    void StartTracker(TrackerKind kind) override;
    void StopTracker() override;
    void DestroyTracker() override { StopTracker(); }
    bool IsTrackerRunning() const override { return _options.running; }
    void SetTrackingOption(TrackingOption option) override;
    TrackingOption Mode() const override { return _options.mode; }
    bool JitterReduction() const override { return _options.jitterReduction; }
    void Refresh() override;
    std::shared_ptr<const TrackingState> CurrentState() const override { return _current; }
    std::shared_ptr<const TrackingState> UpdateState() override;

    // [SECTION] inspection
    TrackedCameraSource& Source() { return *_source; }
    uint64_t Generation() const { return _options.generation; }

private:
    void SendOptions();
    std::shared_ptr<const TrackingState> MakeState() const;

    Settings _settings;
    std::unique_ptr<TrackedCameraSource> _source;
    CvCameraDevice _camera;
    TrackingMessageSink _sink;
    TrackerDataQueue _queue;
    std::vector<std::string> _names;
    TrackerService::Options _options;

    bool _haveFrame = false;
    int64_t _frame = -1;
    double _seconds = 0.0;
    std::shared_ptr<const CameraImage> _image;
    TrackerService::Answer _answer;
    std::shared_ptr<const TrackingState> _current;
};

}  // namespace tracking::cv
