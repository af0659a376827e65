#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tracking/TrackingSystem.h"
#include "tracking/cv/adaptor/CvCameraDevice.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"
#include "tracking/cv/tracker/TargetModel.h"

namespace tracking::cv {

// The real tracking system: tracker data files of ours, a camera source, and the image target
// tracker (detection on binary features, frame-to-frame tracking, sub-pixel alignment on the
// reference, planar pose, optional smoothing). A camera frame is tracked once, in the Refresh()
// that reads it, or in the first UpdateState() after the tracker was started.
class CvTracking : public TrackingSystem {
public:
    struct Settings {
        // Where tracker data added with the in-app-package flag lies (the shipped raw files).
        std::string packageFolder;
        ImageTargetTracker::Settings tracker{};
    };

    // `source` may be null: the camera then fails to start with CAMERA_START_NO_SOURCE.
    explicit CvTracking(std::unique_ptr<CameraSource> source);
    CvTracking(std::unique_ptr<CameraSource> source, Settings settings);

    // [SECTION] TrackingSystem
    void SetMessageSink(TrackingMessageSink sink) override { _sink = std::move(sink); }
    void AddTrackerData(const std::string& file, bool inAppPackage) override;
    bool LoadTrackerData() override;
    std::vector<std::string> LoadErrors() const override { return _loadErrors; }
    std::vector<std::string> TargetNames() const override;
    CameraDevice& Camera() override { return _camera; }
    void StartTracker(TrackerKind kind) override;
    void StopTracker() override;
    void DestroyTracker() override;
    bool IsTrackerRunning() const override { return _running; }
    void SetTrackingOption(TrackingOption option) override;
    TrackingOption Mode() const override { return _mode; }
    bool JitterReduction() const override { return _jitterReduction; }
    void Refresh() override;
    std::shared_ptr<const TrackingState> CurrentState() const override { return _current; }
    std::shared_ptr<const TrackingState> UpdateState() override;

    // [SECTION] inspection
    // The report of the last tracked frame (timings, corners), for tools and tests.
    const ImageTargetTracker::Report& LastReport() const { return _lastReport; }

private:
    void Report(TrackingMessageLevel level, const std::string& text);
    void TrackLatest();
    std::shared_ptr<const TrackingState> MakeState() const;

    Settings _settings;
    std::unique_ptr<CameraSource> _source;
    CvCameraDevice _camera;
    TrackingMessageSink _sink;
    std::vector<std::string> _queue;
    std::vector<std::string> _loadErrors;
    std::vector<std::shared_ptr<const TargetModel>> _models;
    std::unique_ptr<ImageTargetTracker> _tracker;
    bool _running = false;
    TrackingOption _mode = TrackingOption::Normal;
    bool _jitterReduction = false;

    // The newest camera frame and what tracking it gave.
    bool _haveFrame = false;
    CameraFrame _latest;
    std::shared_ptr<const CameraImage> _latestImage;
    bool _latestTracked = false;
    TrackingResult _latestResult;
    ImageTargetTracker::Report _lastReport;
    bool _readFailureReported = false;
    std::shared_ptr<const TrackingState> _current;
};

}  // namespace tracking::cv
