#include "tracking/cv/adaptor/CvTracking.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/targets/TrackerDataFile.h"

namespace tracking::cv {

CvTracking::CvTracking(std::unique_ptr<CameraSource> source)
    : CvTracking(std::move(source), Settings{}) {}

CvTracking::CvTracking(std::unique_ptr<CameraSource> source, Settings settings)
    : _settings(std::move(settings)), _source(std::move(source)), _camera(_source.get()) {}

void CvTracking::Report(TrackingMessageLevel level, const std::string& text) {
    if (_sink) {
        _sink(level, text);
    }
}

// [SECTION] tracker data

void CvTracking::AddTrackerData(const std::string& file, bool inAppPackage) {
    if (inAppPackage && !_settings.packageFolder.empty()) {
        _queue.push_back((std::filesystem::path(_settings.packageFolder) / file).string());
    } else {
        _queue.push_back(file);
    }
}

bool CvTracking::LoadTrackerData() {
    _loadErrors.clear();
    bool added = false;
    for (const std::string& path : _queue) {
        TrackerData data;
        std::string error;
        if (!TrackerDataFile::Read(path, data, error)) {
            _loadErrors.push_back(error);
            Report(TrackingMessageLevel::Error, error);
            continue;
        }
        const bool duplicate = std::any_of(_models.begin(), _models.end(), [&](const auto& model) {
            return model->Name() == data.name;
        });
        if (duplicate) {
            error = "tracker data " + path + ": a target named '" + data.name +
                    "' is already loaded; this file is skipped (give each card its own name)";
            _loadErrors.push_back(error);
            Report(TrackingMessageLevel::Error, error);
            continue;
        }
        const std::string name = data.name;
        _models.push_back(std::make_shared<const TargetModel>(
            std::move(data), "target-" + std::to_string(_models.size())));
        Report(TrackingMessageLevel::Info,
               "tracker data " + path + ": target '" + name + "' loaded");
        added = true;
    }
    _queue.clear();
    if (added && _tracker) {
        _tracker->SetTargets(_models);
    }
    return _loadErrors.empty();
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
    if (!_tracker) {
        _tracker = std::make_unique<ImageTargetTracker>(_settings.tracker);
        _tracker->SetTargets(_models);
        _tracker->SetOption(_mode);
        _tracker->SetJitterReduction(_jitterReduction);
    }
    _running = true;
}

void CvTracking::StopTracker() {
    _running = false;
    if (_tracker) {
        _tracker->Reset();
    }
    _latestResult = TrackingResult();
    _latestTracked = false;
}

void CvTracking::DestroyTracker() {
    StopTracker();
    _tracker.reset();
}

void CvTracking::SetTrackingOption(TrackingOption option) {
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

// [SECTION] states

void CvTracking::TrackLatest() {
    _tracker->SetIntrinsics(_source->Intrinsics());
    _lastReport = _tracker->Process(_latest.image, _latest.seconds);
    std::vector<FoundTarget> found;
    for (const ImageTargetTracker::Target& target : _lastReport.targets) {
        const TargetModel& model = *_tracker->Targets()[target.target];
        FoundTarget result;
        result.name = model.Name();
        result.id = model.Id();
        result.pose = target.pose;
        for (size_t i = 0; i < 4; ++i) {
            result.corners[i] = {target.corners[i].x, target.corners[i].y};
        }
        found.push_back(std::move(result));
    }
    _latestResult = TrackingResult(std::move(found));
    _latestTracked = true;
}

void CvTracking::Refresh() {
    if (!_camera.IsStarted()) {
        return;
    }
    CameraFrame frame;
    if (!_source->Read(frame) || frame.image.empty()) {
        if (!_readFailureReported) {
            Report(TrackingMessageLevel::Error,
                   "camera " + _source->Describe() +
                       " delivers no more frames (device unplugged, or the end of the file); "
                       "the last picture stays");
            _readFailureReported = true;
        }
        return;
    }
    _readFailureReported = false;
    _latest = std::move(frame);
    _haveFrame = true;
    auto image = std::make_shared<CameraImage>();
    image->width = _latest.image.cols;
    image->height = _latest.image.rows;
    image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
    ::cv::Mat rgb(_latest.image.rows, _latest.image.cols, CV_8UC3, image->rgb.data());
    if (_latest.image.channels() == 1) {
        ::cv::cvtColor(_latest.image, rgb, ::cv::COLOR_GRAY2RGB);
    } else if (_latest.image.channels() == 4) {
        ::cv::cvtColor(_latest.image, rgb, ::cv::COLOR_BGRA2RGB);
    } else {
        ::cv::cvtColor(_latest.image, rgb, ::cv::COLOR_BGR2RGB);
    }
    _latestImage = std::move(image);
    _latestTracked = false;
    _latestResult = TrackingResult();
    if (_running) {
        TrackLatest();
    }
    _current = MakeState();
}

std::shared_ptr<const TrackingState> CvTracking::UpdateState() {
    if (_haveFrame && _running && !_latestTracked) {
        TrackLatest();
    }
    _current = MakeState();
    return _current;
}

std::shared_ptr<const TrackingState> CvTracking::MakeState() const {
    if (!_haveFrame) {
        return std::make_shared<TrackingState>();
    }
    return std::make_shared<TrackingState>(_latest.index, _latest.seconds, _latestImage,
                                           _running ? _latestResult : TrackingResult());
}

}  // namespace tracking::cv
