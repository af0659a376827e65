/*
 * Tracks grey frames one at a time and stamps each answer with the generation of the options in
 * force. Track() first settles the intrinsics, from the camera, the running estimate or a default
 * field of view, and then runs the tracker. For a camera of unknown focal length, the homographies
 * it finds feed the estimate that later frames use.
 */
#include "tracking/cv/adaptor/TrackerService.h"

#include <algorithm>
#include <cmath>

#include "tracking/cv/adaptor/FoundTargets.h"
#include "tracking/cv/camera/SourceIntrinsics.h"
#include "tracking/cv/targets/TrackerDataFile.h"

namespace tracking::cv {

TrackerService::TrackerService() : _tracker(std::make_unique<ImageTargetTracker>()) {}

bool TrackerService::AddTarget(const std::vector<uint8_t>& bytes, const std::string& label,
                               std::string& error) {
    TrackerData data;
    if (!TrackerDataFile::Decode(bytes, label, data, error)) {
        return false;
    }
    for (const auto& model : _models) {
        if (model->Name() == data.name) {
            error =
                "tracker data " + label + ": a target named '" + data.name + "' is already loaded";
            return false;
        }
    }
    // The id is the count before adding, so the first target is "target-0". The list only grows,
    // so no id is given twice.
    _models.push_back(std::make_shared<const TargetModel>(
        std::move(data), "target-" + std::to_string(_models.size())));
    _tracker->SetTargets(_models);
    return true;
}

std::vector<std::string> TrackerService::TargetNames() const {
    std::vector<std::string> names;
    for (const auto& model : _models) {
        names.push_back(model->Name());
    }
    return names;
}

void TrackerService::Configure(const Options& options) {
    // Compared with the old options, which is why `_options` is replaced last.
    if (options.running != _options.running || options.generation != _options.generation) {
        _tracker->Reset();
    }
    _tracker->SetOption(options.mode);
    _tracker->SetJitterReduction(options.jitterReduction);
    _options = options;
}

double TrackerService::EstimatedFocal() const {
    return _focal.Estimate().value_or(0.0);
}

TrackerService::Answer TrackerService::Track(const ::cv::Mat& grey, int64_t frame, double seconds,
                                             const CameraIntrinsics& known, double zoom) {
    Answer answer;
    answer.frame = frame;
    answer.seconds = seconds;
    answer.generation = _options.generation;
    // NaN, infinite and smaller values all become 1, so the divisions by `zoom` below never meet
    // zero.
    zoom = std::max(1.0, std::isfinite(zoom) ? zoom : 1.0);
    const ::cv::Size size = grey.size();
    CameraIntrinsics k = known;
    // Written as a negation so that a NaN focal length counts as unknown too.
    if (!(k.fx > 0.0)) {
        const std::optional<double> estimate = _focal.Estimate();
        if (estimate) {
            // An estimate of 800 at zoom 2 gives 1600 here; the centre of a 640 pixel wide frame
            // is 319.5.
            k.fx = k.fy = *estimate * zoom;
            k.cx = 0.5 * (size.width - 1);
            k.cy = 0.5 * (size.height - 1);
            answer.focalEstimated = true;
        } else {
            // The longer side goes in as the width, so 640x480 and 480x640 get the same focal
            // length. The centre is then set from the real size.
            k = SourceIntrinsics::FromFieldOfView({std::max(size.width, size.height), 1});
            k.fx = k.fy = k.fx * zoom;
            k.cx = 0.5 * (size.width - 1);
            k.cy = 0.5 * (size.height - 1);
        }
    }
    answer.intrinsics = k;
    if (!_options.running || grey.empty()) {
        return answer;
    }
    _tracker->SetIntrinsics(k);
    const ImageTargetTracker::Report report = _tracker->Process(grey, seconds);
    answer.result = FoundTargets(*_tracker, report);
    answer.detectionRan = report.detectionRan;
    answer.trackMs = report.totalMs;
    if (!(known.fx > 0.0)) {
        // The frame as the unmagnified camera would have seen it: shrunk about its centre.
        const double cx = 0.5 * (size.width - 1), cy = 0.5 * (size.height - 1);
        // Maps x to cx + (x - cx) / zoom: with cx = 320 and zoom 2, 640 becomes 480. Without this
        // the zoom would enter the estimate and be multiplied in again above.
        const ::cv::Matx33d unzoom(1.0 / zoom, 0, cx * (1.0 - 1.0 / zoom), 0, 1.0 / zoom,
                                   cy * (1.0 - 1.0 / zoom), 0, 0, 1);
        for (const ImageTargetTracker::Target& target : report.targets) {
            if (!target.held) {
                _focal.Add(unzoom * target.homography, size, seconds);
            }
        }
    }
    return answer;
}

}  // namespace tracking::cv
