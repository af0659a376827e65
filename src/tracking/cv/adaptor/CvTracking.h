#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tracking/TrackingSystem.h"
#include "tracking/cv/adaptor/CvCameraDevice.h"
#include "tracking/cv/adaptor/TrackerDataQueue.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"
#include "tracking/cv/tracker/TargetModel.h"

namespace tracking::cv {

// The real tracking system: tracker data files of ours, a camera source, and the image target
// tracker (detection on binary features, frame-to-frame tracking, sub-pixel alignment on the
// reference, planar pose, optional smoothing). A camera frame is tracked once, when it is read
// (by Refresh(), or by the reader thread), or in the first UpdateState() after the tracker was
// started.
//
// Two ways to run (Settings::threaded):
// - frame by frame (the default): Refresh() reads the camera, converts the picture and tracks
//   it on the calling thread; the same frames give the same states, run after run.
// - threaded: a reader thread of its own reads the camera, converts the picture and tracks it,
//   one frame ahead of the engine: each Refresh() takes the newest finished frame and its result
//   without waiting (a state is made only when one arrived) and asks for the next. The reader
//   thread runs while the camera does (it starts in the first Refresh() of a running camera and
//   is joined when the camera stops or the system is destroyed). The main thread's calls hold
//   the tracker's lock while they change the tracker, so they may wait for one frame's tracking;
//   a result tracked before such a change is not used (UpdateState() tracks the frame again).
class CvTracking : public TrackingSystem {
public:
    struct Settings {
        // Where tracker data added with the in-app-package flag lies (the shipped raw files).
        std::string packageFolder;
        ImageTargetTracker::Settings tracker{};
        // Read and track on a reader thread (see above); off: frame by frame on the caller's.
        bool threaded = false;
    };

    // `source` may be null: the camera then fails to start with CAMERA_START_NO_SOURCE.
    explicit CvTracking(std::unique_ptr<CameraSource> source);
    CvTracking(std::unique_ptr<CameraSource> source, Settings settings);
    ~CvTracking() override;
    CvTracking(const CvTracking&) = delete;
    CvTracking& operator=(const CvTracking&) = delete;

    // [SECTION] TrackingSystem
    void SetMessageSink(TrackingMessageSink sink) override { _sink = std::move(sink); }
    void AddTrackerData(const std::string& file, bool inAppPackage) override;
    bool LoadTrackerData() override;
    std::vector<std::string> LoadErrors() const override { return _queue.Errors(); }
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
    bool IsThreaded() const { return _settings.threaded; }
    // Whether the reader thread runs now (threaded mode, camera running).
    bool IsReaderRunning() const { return _reader.joinable(); }
    // Whether the reader has finished a frame that no refresh or update has taken yet.
    bool HasFinishedFrame() const {
        std::lock_guard lock(_handMutex);
        return _finished;
    }
    // The report of the last tracked frame that became the newest one (timings, corners), for
    // tools and tests.
    const ImageTargetTracker::Report& LastReport() const { return _lastReport; }

private:
    // One camera frame as read, with its picture for the background and what tracking it gave.
    struct Frame {
        CameraFrame camera;
        CameraIntrinsics intrinsics;
        std::shared_ptr<const CameraImage> image;
        bool tracked = false;
        uint64_t trackedWith = 0;  // the tracker generation it was tracked with
        TrackingResult result;
        ImageTargetTracker::Report report;
    };

    void Report(TrackingMessageLevel level, const std::string& text);
    void ReportReadFailure();
    // Reads and converts the camera's next frame; false when the camera delivers none.
    bool ReadFrame(Frame& frame);
    // Tracks `frame` when the tracker runs. Needs _trackerMutex.
    void Track(Frame& frame);
    // Makes `frame` the newest one (main thread).
    void Adopt(Frame&& frame);
    std::shared_ptr<const TrackingState> MakeState() const;

    // [SECTION] reader thread
    void StartReader();
    void StopReader();
    void ReaderLoop();
    // Moves the reader's finished frame, if any, into `frame` and asks for the next one. Returns
    // true when a frame was taken.
    bool TakeFinished(Frame& frame);
    // Whether `frame`'s result is from the tracker as it is now (not from before a start or stop).
    bool IsCurrent(const Frame& frame) const {
        return frame.tracked && frame.trackedWith == _generation;
    }

    Settings _settings;
    std::unique_ptr<CameraSource> _source;
    CvCameraDevice _camera;
    TrackingMessageSink _sink;
    TrackerDataQueue _queue;
    std::vector<std::shared_ptr<const TargetModel>> _models;

    // The tracker, and what the reader thread reads of the tracking state. Written by the main
    // thread under _trackerMutex; read by the reader thread under it.
    mutable std::mutex _trackerMutex;
    std::unique_ptr<ImageTargetTracker> _tracker;
    ::cv::Size _trackedSize;  // of the last picture tracked
    bool _running = false;
    uint64_t _generation = 0;  // counts changes to the tracker: older results are stale
    TrackingOption _mode = TrackingOption::Normal;
    bool _jitterReduction = false;

    // The newest camera frame and what tracking it gave (main thread).
    bool _haveFrame = false;
    Frame _latest;
    ImageTargetTracker::Report _lastReport;
    bool _readFailureReported = false;
    std::shared_ptr<const TrackingState> _current;

    // Hand-over between the main thread and the reader thread, under _handMutex.
    mutable std::mutex _handMutex;
    std::condition_variable _handSignal;
    bool _wanted = false;    // the main thread asks for a frame
    bool _quit = false;      // the reader ends
    bool _finished = false;  // _finishedFrame is new
    Frame _finishedFrame;
    bool _readFailed = false;  // the last read delivered nothing
    std::thread _reader;
};

}  // namespace tracking::cv
