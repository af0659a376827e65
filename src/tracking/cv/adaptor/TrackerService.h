#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/TrackingOption.h"
#include "tracking/TrackingResult.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/tracker/FocalLengthEstimator.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"
#include "tracking/cv/tracker/TargetModel.h"

namespace tracking::cv {

// The image-target tracker as a service that runs apart from the app (a browser's Web Worker),
// spoken to in messages: tracker data as bytes, the tracker's options, and grey frames with their
// number. Each answer names the frame it is for and the options it was tracked with (their
// generation), so the app can draw a pose with the very picture it came from and leave out the
// answers of an older set-up.
//
// Where the camera does not say its focal length (fx = 0), it is estimated from the cards
// themselves (FocalLengthEstimator); until the estimate holds, poses use the default field of
// view (60 degrees across the frame's longer side). Frames magnified by a zoom say so (`zoom`):
// the estimate is kept for the unmagnified camera and scaled.
class TrackerService {
public:
    struct Options {
        bool running = false;
        TrackingOption mode = TrackingOption::Normal;
        bool jitterReduction = false;
        uint64_t generation = 0;
    };
    struct Answer {
        int64_t frame = -1;
        double seconds = 0.0;
        uint64_t generation = 0;
        TrackingResult result;        // nothing while the tracker is stopped
        CameraIntrinsics intrinsics;  // what the poses were made with
        bool focalEstimated = false;  // the focal length came from the cards
        bool detectionRan = false;
        double trackMs = 0.0;  // the tracker's whole time for the frame
    };

    TrackerService();

    // [SECTION] set-up
    // Adds the target in tracker data `bytes` (`label` names them in errors). False with `error`
    // for bytes that are no tracker data, or a name already loaded.
    bool AddTarget(const std::vector<uint8_t>& bytes, const std::string& label, std::string& error);
    std::vector<std::string> TargetNames() const;
    // Takes effect for the frames that follow; a new generation that stops or starts the tracker
    // forgets the cards it followed.
    void Configure(const Options& options);
    const Options& CurrentOptions() const { return _options; }

    // [SECTION] frames
    // Tracks one 8-bit grey frame. `known` are the camera's intrinsics, or fx = 0 when it does not
    // tell them; `zoom` (1 or more) says how much the frame is magnified.
    Answer Track(const ::cv::Mat& grey, int64_t frame, double seconds,
                 const CameraIntrinsics& known, double zoom = 1.0);

    // The focal length estimated so far for the unmagnified camera, in pixels; 0 while none.
    double EstimatedFocal() const;

private:
    Options _options;
    std::vector<std::shared_ptr<const TargetModel>> _models;
    std::unique_ptr<ImageTargetTracker> _tracker;
    FocalLengthEstimator _focal;
};

}  // namespace tracking::cv
