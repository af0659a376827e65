#include "tracking/cv/adaptor/CvTracking.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <opencv2/imgproc.hpp>

#ifdef __linux__
#include <sched.h>
#endif

#include "tracking/cv/adaptor/FoundTargets.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace tracking::cv {

CvTracking::CvTracking(std::unique_ptr<CameraSource> source)
    : CvTracking(std::move(source), Settings{}) {}

CvTracking::CvTracking(std::unique_ptr<CameraSource> source, Settings settings)
    : _settings(std::move(settings)),
      _source(std::move(source)),
      _camera(_source.get()),
      _queue(_settings.packageFolder) {
    // The reader thread reads the source: it ends before the camera closes it.
    _camera.SetStopHook([this] { StopReader(); });
}

CvTracking::~CvTracking() {
    // The thread uses members that are destroyed after this body, and destroying a joinable
    // std::thread ends the program.
    StopReader();
}

void CvTracking::Report(TrackingMessageLevel level, const std::string& text) {
    if (_sink) {
        _sink(level, text);
    }
}

// [SECTION] tracker data

void CvTracking::AddTrackerData(const std::string& file, bool inAppPackage) {
    _queue.Add(file, inAppPackage);
}

bool CvTracking::LoadTrackerData() {
    std::vector<std::string> names = TargetNames();
    std::vector<TrackerDataQueue::Loaded> loaded = _queue.Load(names, _sink);
    const bool added = !loaded.empty();
    for (TrackerDataQueue::Loaded& file : loaded) {
        _models.push_back(std::make_shared<const TargetModel>(
            std::move(file.data), "target-" + std::to_string(_models.size())));
    }
    if (added) {
        std::lock_guard lock(_trackerMutex);
        if (_tracker) {
            _tracker->SetTargets(_models);
        }
    }
    return _queue.Errors().empty();
}

std::vector<std::string> CvTracking::TargetNames() const {
    std::vector<std::string> names;
    for (const auto& model : _models) {
        names.push_back(model->Name());
    }
    return names;
}

// [SECTION] tracker

void CvTracking::StartTracker(TrackerKind /*kind*/) {
    if (_running) {
        return;
    }
    std::lock_guard lock(_trackerMutex);
    if (!_tracker) {
        _tracker = std::make_unique<ImageTargetTracker>(_settings.tracker);
        _trackedSize = {};
        _tracker->SetTargets(_models);
        _tracker->SetOption(_mode);
        _tracker->SetJitterReduction(_jitterReduction);
    }
    _running = true;
    ++_generation;
}

void CvTracking::StopTracker() {
    std::lock_guard lock(_trackerMutex);
    _running = false;
    if (_tracker) {
        _tracker->Reset();
    }
    ++_generation;
}

void CvTracking::DestroyTracker() {
    // Takes and releases _trackerMutex itself, so it must run before the lock below; std::mutex
    // can't be locked twice by one thread.
    StopTracker();
    std::lock_guard lock(_trackerMutex);
    _tracker.reset();
}

void CvTracking::SetTrackingOption(TrackingOption option) {
    std::lock_guard lock(_trackerMutex);
    // Jitter reduction is a flag beside the mode, so choosing a mode afterwards leaves it on.
    if (option == TrackingOption::JitterReduction) {
        _jitterReduction = true;
    } else {
        _mode = option;
    }
    if (_tracker) {
        _tracker->SetOption(_mode);
        _tracker->SetJitterReduction(_jitterReduction);
    }
}

// [SECTION] frames

bool CvTracking::ReadFrame(Frame& frame) {
    if (!_camera.Read(frame.camera, frame.intrinsics) || frame.camera.image.empty()) {
        return false;
    }
    const ::cv::Mat& picture = frame.camera.image;
    auto image = std::make_shared<CameraImage>();
    image->width = picture.cols;
    image->height = picture.rows;
    // Three values a pixel, so 640x480 needs 921600. The cast comes first so that the product is
    // computed in size_t. The matrix below wraps this buffer and already has the size and type
    // cvtColor needs, so the pixels are written straight into it.
    image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
    ::cv::Mat rgb(picture.rows, picture.cols, CV_8UC3, image->rgb.data());
    if (picture.channels() == 1) {
        ::cv::cvtColor(picture, rgb, ::cv::COLOR_GRAY2RGB);
    } else if (picture.channels() == 4) {
        ::cv::cvtColor(picture, rgb, ::cv::COLOR_BGRA2RGB);
    } else {
        ::cv::cvtColor(picture, rgb, ::cv::COLOR_BGR2RGB);
    }
    frame.image = std::move(image);
    return true;
}

void CvTracking::Track(Frame& frame) {
    if (!_running || !_tracker) {
        return;
    }
    if (frame.camera.image.size() != _trackedSize) {
        // The picture turned with the phone (or the camera changed): what the tracker follows
        // from the last picture no longer lines up with this one.
        _tracker->Reset();
        _trackedSize = frame.camera.image.size();
    }
    _tracker->SetIntrinsics(frame.intrinsics);
    frame.report = _tracker->Process(frame.camera.image, frame.camera.seconds);
    frame.result = FoundTargets(*_tracker, frame.report);
    frame.tracked = true;
    frame.trackedWith = _generation;
}

void CvTracking::Adopt(Frame&& frame) {
    _latest = std::move(frame);
    _haveFrame = true;
    // A delivered frame arms the failure message again, so each run of failed reads is reported
    // once.
    _readFailureReported = false;
    // An untracked or stale frame leaves the previous report in place.
    if (IsCurrent(_latest)) {
        _lastReport = _latest.report;
    }
}

void CvTracking::ReportReadFailure() {
    if (!_readFailureReported) {
        Report(TrackingMessageLevel::Error,
               "camera " + _camera.Describe() +
                   " delivers no more frames (device unplugged, or the end of the file); "
                   "the last picture stays");
        _readFailureReported = true;
    }
}

// [SECTION] reader thread

void CvTracking::StartReader() {
    // Refresh() calls this each time; joinable() is true from the start below until StopReader()
    // joins.
    if (_reader.joinable()) {
        return;
    }
    {
        std::lock_guard lock(_handMutex);
        _quit = false;
        // The reader sleeps until the first TakeFinished() asks for a frame.
        _wanted = false;
        _finished = false;
        _readFailed = false;
    }
    _reader = std::thread([this] { ReaderLoop(); });
}

// The join happens without _handMutex, which the reader needs to see _quit. The caller must not
// hold _trackerMutex either, as the reader may need it to finish its frame.
void CvTracking::StopReader() {
    if (!_reader.joinable()) {
        return;
    }
    {
        std::lock_guard lock(_handMutex);
        _quit = true;
    }
    _handSignal.notify_all();
    _reader.join();
    // A frame finished before the stop is not shown after a restart.
    std::lock_guard lock(_handMutex);
    _finished = false;
    _finishedFrame = Frame();
    _wanted = false;
    _readFailed = false;
}

void CvTracking::ReaderLoop() {
#ifdef __linux__
    // Batch scheduling: the reader is woken by the main thread each frame, and on a busy machine
    // a woken thread of the normal kind often takes the waker's processor for the whole read,
    // stalling the engine's frame for milliseconds. A batch thread waits for a free one instead.
    // Where the system refuses, the reader runs as a normal thread.
    sched_param normal{};
    sched_setscheduler(0, SCHED_BATCH, &normal);
#endif
    for (;;) {
        {
            std::unique_lock lock(_handMutex);
            // The flags are tested before sleeping, so a request made while the reader was busy
            // isn't lost.
            _handSignal.wait(lock, [this] { return _wanted || _quit; });
            if (_quit) {
                return;
            }
            // Cleared before the read: a request that arrives during it leads to one more read,
            // and several merge into one.
            _wanted = false;
        }
        Frame frame;
        if (!ReadFrame(frame)) {
            std::lock_guard lock(_handMutex);
            // No retry by itself; the next request triggers another read.
            _readFailed = true;
            continue;
        }
        // Published under the tracker's lock: once the main thread holds it, every frame
        // tracked so far has been handed over.
        std::lock_guard tracker(_trackerMutex);
        Track(frame);
        std::lock_guard lock(_handMutex);
        // Replaces a frame that wasn't taken yet, so the main thread gets the newest.
        _finishedFrame = std::move(frame);
        _finished = true;
        _readFailed = false;
    }
}

bool CvTracking::TakeFinished(Frame& frame) {
    bool taken = false;
    bool failed = false;
    {
        std::lock_guard lock(_handMutex);
        if (_finished) {
            frame = std::move(_finishedFrame);
            _finishedFrame = Frame();
            _finished = false;
            taken = true;
        }
        failed = _readFailed;
        // Asks for the next frame even when none was ready, which keeps the reader going after a
        // failed read.
        _wanted = true;
    }
    _handSignal.notify_one();
    if (!taken && failed) {
        ReportReadFailure();
    }
    return taken;
}

// [SECTION] states

void CvTracking::Refresh() {
    if (!_camera.IsStarted()) {
        return;
    }
    Frame frame;
    if (_settings.threaded) {
        StartReader();
        if (!TakeFinished(frame)) {
            return;
        }
        if (_running && !IsCurrent(frame)) {
            // Read before the tracker started (or tracked before it stopped and started again):
            // tracked here, after whatever the reader tracked meanwhile, which is newer.
            std::lock_guard lock(_trackerMutex);
            // Leaves `frame` as it is when nothing newer has been finished.
            TakeFinished(frame);
            if (!IsCurrent(frame)) {
                Track(frame);
            }
        }
    } else {
        // On failure _latest and _current stay as they were.
        if (!ReadFrame(frame)) {
            ReportReadFailure();
            return;
        }
        std::lock_guard lock(_trackerMutex);
        Track(frame);
    }
    Adopt(std::move(frame));
    _current = MakeState();
}

std::shared_ptr<const TrackingState> CvTracking::UpdateState() {
    // The usual case, the newest frame tracked by the tracker as it is: nothing to wait for.
    if (_haveFrame && _running && !IsCurrent(_latest)) {
        std::lock_guard lock(_trackerMutex);
        // A frame the reader finished meanwhile is newer: tracking goes on from it, in order.
        Frame frame;
        if (_reader.joinable() && TakeFinished(frame)) {
            Adopt(std::move(frame));
        }
        if (!IsCurrent(_latest)) {
            Track(_latest);
            // Adopt() skipped the report because the frame wasn't current then.
            _lastReport = _latest.report;
        }
    }
    _current = MakeState();
    return _current;
}

std::shared_ptr<const TrackingState> CvTracking::MakeState() const {
    if (!_haveFrame) {
        return std::make_shared<TrackingState>();
    }
    // With the tracker stopped or the result stale, the picture is still passed on, but with an
    // empty result.
    return std::make_shared<TrackingState>(
        _latest.camera.index, _latest.camera.seconds, _latest.image,
        _running && IsCurrent(_latest) ? _latest.result : TrackingResult());
}

}  // namespace tracking::cv
