#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <opencv2/core.hpp>

#include "tracking/TrackingOption.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/tracker/FramePyramid.h"
#include "tracking/cv/tracker/OneEuroFilter.h"
#include "tracking/cv/tracker/TargetDetector.h"
#include "tracking/cv/tracker/TargetModel.h"
#include "tracking/cv/tracker/TemplateAligner.h"

namespace tracking::cv {

// Finds and follows image targets through a sequence of frames.
//
// Per frame: every tracked target is aligned on its reference image (TemplateAligner: sparse
// direct alignment on a few hundred reference pixels, coarse to fine, to sub-pixel accuracy,
// which also keeps it from drifting), starting from where its motion in the last frame puts it;
// the other tracked cards' outlines are left out, as they may lie on top of it; a card that moved
// far is aligned again on templates swept along its motion (motion blur), and a torn frame on
// the part of it that holds more of the card (TemplateAligner). When part of the card does not
// look like its reference (covered), the result is refined by Lucas-Kanade with a RANSAC refit
// (HomographyRefiner). When the alignment does not hold (a sudden jerk), the card's points are
// followed from the previous frame by pyramidal optical flow, the homography is refitted from
// them and refined from there. A target whose alignment fails or whose picture no
// longer looks like the reference is lost. Lost and new targets are searched for by the
// detector: in every frame while nothing is tracked, otherwise once every `redetectInterval`
// frames, with the areas of tracked targets masked out. Poses come from the (optionally
// smoothed) corners by planar PnP.
class ImageTargetTracker {
public:
    struct Settings {
        int maxTargets = 8;        // tracked at once in multi-target mode
        int redetectInterval = 5;  // frames between searches while some target is tracked
        double extendedHoldSeconds = 0.5;
        double minTrackingSimilarity = 0.3;
        // Share of a tracked card's textured parts that must look like the reference for the
        // sparse alignment alone to be trusted; below it, it is refined robustly.
        double minTrackingAgreement = 0.9;
        // Corner smoothing, in pixels of a frame `smoothingWidth` pixels wide whatever the
        // frame's size (0: in the frame's own pixels).
        OneEuroFilter::Settings smoothing{1.0, 8.0, 6.0};
        double smoothingWidth = 640.0;
        TargetDetector::Settings detection{};
        TemplateAligner::Settings alignment{};
    };

    struct Target {
        size_t target = 0;                     // index into the targets given to SetTargets
        ::cv::Matx33d homography;              // reference pixels to frame pixels (unsmoothed)
        std::array<::cv::Point2f, 4> corners;  // reported corners (smoothed when asked)
        glm::mat4 pose{1.0f};
        bool held = false;  // lost, shown at its last pose (extended mode)
    };

    struct Report {
        std::vector<Target> targets;  // in the order they were first found
        bool detectionRan = false;
        int flowFallbacks = 0;       // targets that needed the optical flow from the last frame
        int coveredRefinements = 0;  // partly covered targets refined by Lucas-Kanade
        int motionBlurred = 0;       // targets aligned with templates swept along their motion
        int torn = 0;                // targets aligned on one part of a torn frame
        double detectMs = 0.0;
        double trackMs = 0.0;  // following and aligning the tracked targets
        double totalMs = 0.0;
    };

    ImageTargetTracker();
    explicit ImageTargetTracker(const Settings& settings);

    // [SECTION] set-up
    void SetTargets(std::vector<std::shared_ptr<const TargetModel>> targets);
    const std::vector<std::shared_ptr<const TargetModel>>& Targets() const { return _targets; }
    // Normal, Extended or MultiTarget; JitterReduction switches smoothing on.
    void SetOption(TrackingOption option);
    void SetJitterReduction(bool on) { _smooth = on; }
    TrackingOption Mode() const { return _mode; }
    // Intrinsics of the frames that follow; fx = 0 means the default field of view.
    void SetIntrinsics(const CameraIntrinsics& intrinsics) { _intrinsics = intrinsics; }
    // Forgets every tracked target and the previous frame.
    void Reset();

    // [SECTION] per frame
    // `image`: 8-bit grey or BGR; `seconds`: the frame's time on the camera's clock.
    Report Process(const ::cv::Mat& image, double seconds);

private:
    struct Track {
        size_t target = 0;
        ::cv::Matx33d homography;
        ::cv::Matx33d motion;  // frame-to-frame homography of the last step
        bool hasMotion = false;
        int blur = 1;               // blur step of the templates it is aligned with
        int level = -1;             // sparse level it was last aligned on (-1: none yet)
        double exposure = 0.0;      // share of a frame's time the camera exposes (0: not found yet)
        bool blurCheckDue = false;  // the blur step is to be looked at on the next sharp frame
        bool veiled = false;        // its last alignment took a veil over part of it out
        std::array<OneEuroFilter, 8> filters;
        std::array<::cv::Point2f, 4> corners;
        std::optional<glm::mat4> pose;
        bool lost = false;
        double lostSince = 0.0;
    };

    bool Follow(Track& track, FramePyramid& frame,
                const std::vector<SparseTemplate::Outline>& hidden, Report& report);
    SparseTemplate::Outline PredictedOutline(const Track& track) const;
    bool FlowFromPrevious(const Track& track, const ::cv::Mat& grey, ::cv::Matx33d& homography);
    void Detect(FramePyramid& frame, double seconds, Report& report);
    void Publish(Track& track, double seconds, ::cv::Size frame);
    int Capacity() const { return _mode == TrackingOption::MultiTarget ? _settings.maxTargets : 1; }

    Settings _settings;
    TargetDetector _detector;
    TemplateAligner _aligner;
    std::vector<std::shared_ptr<const TargetModel>> _targets;
    TrackingOption _mode = TrackingOption::Normal;
    bool _smooth = false;
    CameraIntrinsics _intrinsics;
    std::vector<Track> _tracks;
    ::cv::Mat _previousGrey;
    ::cv::Mat _greyBuffers[2];  // each frame's grey picture, in turn (one may be _previousGrey)
    std::vector<::cv::Mat> _previousPyramid;
    FramePyramid _pyramid;  // of the frame being processed (its buffers kept)
    int64_t _frame = 0;
    int64_t _lastDetection = -1000;
};

}  // namespace tracking::cv
