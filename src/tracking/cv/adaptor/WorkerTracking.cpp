/*
 * Keeps the app's side of tracking that happens behind the camera source: targets and options go
 * out to it, and answered frames come back through Refresh(). Each change of options raises the
 * generation, and MakeState() compares it with the stored answer's. A result from older options
 * therefore drops out of the state at once, while the picture stays.
 */
#include "tracking/cv/adaptor/WorkerTracking.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/targets/TrackerDataFile.h"

namespace tracking::cv {

WorkerTracking::WorkerTracking(std::unique_ptr<TrackedCameraSource> source, Settings settings)
    : _settings(std::move(settings)),
      _source(std::move(source)),
      _camera(_source.get()),
      _queue(_settings.packageFolder) {}

WorkerTracking::~WorkerTracking() {
    // `_camera` works on a raw pointer to the source, so it is stopped while both still exist.
    _camera.Stop();
}

// [SECTION] tracker data

void WorkerTracking::AddTrackerData(const std::string& file, bool inAppPackage) {
    _queue.Add(file, inAppPackage);
}

bool WorkerTracking::LoadTrackerData() {
    // Read and checked here, so that names and errors are known at once; the worker gets the
    // bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Load() also adds the new names to `_names`, so a later load finds duplicates of these.
    for (const TrackerDataQueue::Loaded& file : _queue.Load(_names, _sink)) {
        files.emplace_back(file.path, TrackerDataFile::Encode(file.data));
    }
    if (!files.empty()) {
        _source->SendTargets(files);
    }
    return _queue.Errors().empty();
}

// [SECTION] tracker

void WorkerTracking::SendOptions() {
    // From here on the stored answer is out of date: after going from 3 to 4, states carry no
    // result until an answer with generation 4 is read.
    ++_options.generation;
    _source->SendOptions(_options);
}

void WorkerTracking::StartTracker(TrackerKind /*kind*/) {
    // A repeated start must not reach SendOptions(), whose new generation would blank a result
    // that is still valid.
    if (_options.running) {
        return;
    }
    _options.running = true;
    SendOptions();
}

void WorkerTracking::StopTracker() {
    if (!_options.running) {
        return;
    }
    _options.running = false;
    SendOptions();
}

void WorkerTracking::SetTrackingOption(TrackingOption option) {
    // Jitter reduction is kept apart from the mode: turning it on leaves the mode alone, and
    // choosing a mode does not turn it off.
    if (option == TrackingOption::JitterReduction) {
        if (_options.jitterReduction) {
            return;
        }
        _options.jitterReduction = true;
    } else {
        if (_options.mode == option) {
            return;
        }
        _options.mode = option;
    }
    SendOptions();
}

// [SECTION] states

void WorkerTracking::Refresh() {
    if (!_camera.IsStarted()) {
        return;
    }
    CameraFrame frame;
    CameraIntrinsics intrinsics;
    if (!_camera.Read(frame, intrinsics) || frame.image.empty()) {
        return;  // no new answered frame yet: the current state stays
    }
    // A new image for each frame, since states handed out earlier may still share the last one.
    auto image = std::make_shared<CameraImage>();
    image->width = frame.image.cols;
    image->height = frame.image.rows;
    // Sized before the matrix below wraps it, so that the conversion writes straight into this
    // buffer.
    image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
    ::cv::Mat rgb(frame.image.rows, frame.image.cols, CV_8UC3, image->rgb.data());
    ::cv::cvtColor(frame.image, rgb,
                   frame.image.channels() == 4 ? ::cv::COLOR_BGRA2RGB : ::cv::COLOR_BGR2RGB);
    _image = std::move(image);
    _frame = frame.index;
    _seconds = frame.seconds;
    // Taken only after a successful Read(), as it belongs to the frame that call delivered.
    _answer = _source->LastAnswer();
    _haveFrame = true;
    _current = MakeState();
}

// Reads no frame, but builds the state anew so that a start, stop or option change since the last
// Refresh() shows.
std::shared_ptr<const TrackingState> WorkerTracking::UpdateState() {
    _current = MakeState();
    return _current;
}

std::shared_ptr<const TrackingState> WorkerTracking::MakeState() const {
    if (!_haveFrame) {
        return std::make_shared<TrackingState>();
    }
    const bool current =
        _options.running && _answer.generation == _options.generation && _answer.frame == _frame;
    return std::make_shared<TrackingState>(_frame, _seconds, _image,
                                           current ? _answer.result : TrackingResult());
}

}  // namespace tracking::cv
