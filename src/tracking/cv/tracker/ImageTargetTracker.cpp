#include "tracking/cv/tracker/ImageTargetTracker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "tracking/cv/tracker/HomographyRefiner.h"
#include "tracking/cv/tracker/PlanarPose.h"

namespace tracking::cv {

namespace {

constexpr int FLOW_WINDOW = 15;
constexpr int FLOW_LEVELS = 3;      // pyramid levels above the frame: follows about 50 px per frame
constexpr size_t FLOW_POINTS = 40;  // enough for a prediction; the alignment does the rest
constexpr float OUTLINE_MARGIN = 3.0f;      // frame pixels added around another card's outline
constexpr int64_t BLUR_CHECK_INTERVAL = 8;  // frames between checks of a target's blur step
// How much better another blur step, aligned on its own, must correlate to replace the kept one.
constexpr double BLUR_SWITCH_MARGIN = 0.002;

double Milliseconds(int64_t from, int64_t to) {
    return static_cast<double>(to - from) * 1000.0 / ::cv::getTickFrequency();
}

}  // namespace

ImageTargetTracker::ImageTargetTracker() : ImageTargetTracker(Settings{}) {}

ImageTargetTracker::ImageTargetTracker(const Settings& settings)
    : _settings(settings), _detector(settings.detection), _aligner(settings.alignment) {}

void ImageTargetTracker::SetTargets(std::vector<std::shared_ptr<const TargetModel>> targets) {
    _targets = std::move(targets);
    Reset();
}

void ImageTargetTracker::SetOption(TrackingOption option) {
    if (option == TrackingOption::JitterReduction) {
        _smooth = true;
        return;
    }
    _mode = option;
    // Leaving multi-target mode keeps only the first tracked target.
    if (static_cast<int>(_tracks.size()) > Capacity()) {
        _tracks.resize(static_cast<size_t>(Capacity()));
    }
}

void ImageTargetTracker::Reset() {
    _tracks.clear();
    _previousGrey.release();
    _previousPyramid.clear();
    _lastDetection = -1000;
}

// [SECTION] following one target

bool ImageTargetTracker::Follow(Track& track, FramePyramid& frame,
                                const std::vector<SparseTemplate::Outline>& hidden,
                                Report& report) {
    const TargetModel& model = *_targets[track.target];
    const ::cv::Mat& grey = frame.Level(0);

    // Sparse template alignment on the reference, coarse to fine, from where the card would be if
    // it kept moving as in the last frame.
    ::cv::Matx33d predicted = track.homography;
    if (track.hasMotion) {
        predicted = track.motion * track.homography;
    }
    const TemplateAligner::Previous previous{track.homography, track.exposure, track.hasMotion,
                                             track.motion, track.veiled};
    const TemplateAligner::Result aligned =
        _aligner.Align(frame, model, predicted, track.blur, track.level, hidden, &previous);
    bool good = aligned.ok && aligned.similarity >= _settings.minTrackingSimilarity;
    if (good) {
        track.level = aligned.level;
        if (aligned.exposure > 0.0) {
            track.exposure = aligned.exposure;
            ++report.motionBlurred;
        }
        report.torn += aligned.torn ? 1 : 0;
    }
    track.veiled = good && aligned.veiled;
    ::cv::Matx33d homography = aligned.homography;

    // Part of the card does not look like it (something lies over it): what covers it can pull
    // the sparse alignment aside, so refine by Lucas-Kanade on the reference's points with a
    // RANSAC refit, which leaves the covered ones out.
    if (good && aligned.agreeing < _settings.minTrackingAgreement) {
        ++report.coveredRefinements;
        const HomographyRefiner::Result refined =
            HomographyRefiner::Refine(grey, model, aligned.homography, 2, 2, 0.25);
        good = refined.ok && refined.similarity >= _settings.minTrackingSimilarity;
        homography = refined.homography;
    }

    // Sudden motion: follow the card's points from the previous frame by pyramidal optical flow,
    // refit the homography from them, and align again from there with the wider-reaching
    // Lucas-Kanade refinement.
    if (!good && !_previousGrey.empty()) {
        ::cv::Matx33d flowed;
        ++report.flowFallbacks;
        if (FlowFromPrevious(track, grey, flowed)) {
            const HomographyRefiner::Result refined = HomographyRefiner::Refine(
                grey, model, flowed, 3, TargetModel::ALIGN_PYRAMID_LEVELS, 0.1);
            good = refined.ok && refined.similarity >= _settings.minTrackingSimilarity;
            homography = refined.homography;
        }
    }
    if (!good) {
        return false;
    }
    std::array<::cv::Point2f, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        corners[i] = Project(homography, model.Corners()[i]);
    }
    if (!TargetDetector::PlausibleOutline(corners, grey.size())) {
        return false;
    }
    track.motion = homography * track.homography.inv();
    track.hasMotion = true;
    track.homography = homography;
    // Now and then, see whether the frames have become sharper or softer (focus): not on a frame
    // of a card that moved far since the last one (blurred along its motion), but on the next.
    if ((_frame + static_cast<int64_t>(track.target)) % BLUR_CHECK_INTERVAL == 0) {
        track.blurCheckDue = true;
    }
    const bool moving = aligned.exposure > 0.0;
    if (track.blurCheckDue && !moving) {
        const int kept = track.blur;
        int other = kept;
        track.blur = TemplateAligner::MatchBlur(frame, model, homography, kept - 1, kept + 1, kept,
                                                track.level, hidden, &other);
        // Compared where the kept step aligned the card, the kept step has the edge: where the
        // card's light is uneven (a reflection over part of it), a step that does not match the
        // frames can settle off the card's place and still correlate about as well there as the
        // right one, and would be kept for good. A step that correlates better there, even by
        // less than the margin, is aligned on its own and taken when it fits clearly better.
        if (track.blur == kept && other != kept) {
            const TemplateAligner::Result again =
                _aligner.Align(frame, model, aligned.homography, other, track.level, hidden);
            if (again.ok && again.similarity > aligned.similarity + BLUR_SWITCH_MARGIN) {
                track.blur = other;
            }
        }
        track.blurCheckDue = false;
    }
    return true;
}

SparseTemplate::Outline ImageTargetTracker::PredictedOutline(const Track& track) const {
    const ::cv::Matx33d predicted =
        track.hasMotion ? track.motion * track.homography : track.homography;
    SparseTemplate::Outline outline;
    ::cv::Point2f centre(0, 0);
    for (size_t i = 0; i < 4; ++i) {
        outline[i] = Project(predicted, _targets[track.target]->Corners()[i]);
        centre += outline[i] * 0.25f;
    }
    // A little larger: the edge of a card on top blurs into what lies next to it.
    for (::cv::Point2f& corner : outline) {
        const ::cv::Point2f d = corner - centre;
        const float length = std::hypot(d.x, d.y);
        if (length > 1e-3f) {
            corner += d * (OUTLINE_MARGIN / length);
        }
    }
    return outline;
}

bool ImageTargetTracker::FlowFromPrevious(const Track& track, const ::cv::Mat& grey,
                                          ::cv::Matx33d& homography) {
    if (_previousPyramid.empty()) {
        ::cv::buildOpticalFlowPyramid(_previousGrey, _previousPyramid,
                                      ::cv::Size(FLOW_WINDOW, FLOW_WINDOW), FLOW_LEVELS, true);
    }
    const TargetModel& model = *_targets[track.target];
    const ::cv::Size reference = model.ReferenceSize();
    const ::cv::Point2f centre(reference.width * 0.5f, reference.height * 0.5f);
    const TargetModel::ReferenceLevel& level =
        model.LevelFor(HomographyRefiner::ScaleAt(track.homography, centre));
    std::vector<::cv::Point2f> referencePoints, previous;
    const float toReference = static_cast<float>(1.0 / level.scale);
    const size_t step = std::max<size_t>(1, level.points.size() / FLOW_POINTS);
    for (size_t k = 0; k < level.points.size(); k += step) {
        const ::cv::Point2f r = level.points[k] * toReference;
        const ::cv::Point2f q = Project(track.homography, r);
        if (q.x >= 0 && q.y >= 0 && q.x < grey.cols && q.y < grey.rows) {
            referencePoints.push_back(r);
            previous.push_back(q);
        }
    }
    if (previous.size() < 8) {
        return false;
    }
    std::vector<::cv::Point2f> next;
    std::vector<uint8_t> status;
    std::vector<float> error;
    ::cv::calcOpticalFlowPyrLK(
        _previousPyramid, grey, previous, next, status, error, ::cv::Size(FLOW_WINDOW, FLOW_WINDOW),
        FLOW_LEVELS,
        ::cv::TermCriteria(::cv::TermCriteria::COUNT | ::cv::TermCriteria::EPS, 20, 0.03));
    std::vector<::cv::Point2f> from, to;
    for (size_t i = 0; i < next.size(); ++i) {
        if (status[i]) {
            from.push_back(referencePoints[i]);
            to.push_back(next[i]);
        }
    }
    if (from.size() < 8) {
        return false;
    }
    ::cv::Mat fitted =
        ::cv::findHomography(from, to, ::cv::RANSAC, 3.0, ::cv::noArray(), 500, 0.99);
    if (fitted.empty()) {
        return false;
    }
    homography = ::cv::Matx33d(fitted);
    return true;
}

// [SECTION] detection of lost and new targets

void ImageTargetTracker::Detect(FramePyramid& frame, double seconds, Report& report) {
    const ::cv::Mat& grey = frame.Level(0);
    int active = 0;
    std::vector<bool> busy(_targets.size(), false);
    for (const Track& track : _tracks) {
        if (!track.lost) {
            ++active;
            busy[track.target] = true;
        }
    }
    if (active >= Capacity()) {
        return;
    }
    const bool due = active == 0 || _frame - _lastDetection >= _settings.redetectInterval;
    if (!due) {
        return;
    }
    std::vector<const TargetModel*> candidates(_targets.size(), nullptr);
    bool any = false;
    for (size_t i = 0; i < _targets.size(); ++i) {
        if (!busy[i]) {
            candidates[i] = _targets[i].get();
            any = true;
        }
    }
    if (!any) {
        return;
    }
    ::cv::Mat mask;
    if (active > 0) {
        mask = ::cv::Mat(grey.size(), CV_8UC1, ::cv::Scalar(255));
        for (const Track& track : _tracks) {
            if (track.lost) {
                continue;
            }
            std::vector<::cv::Point> outline;
            for (const ::cv::Point2f& corner : _targets[track.target]->Corners()) {
                outline.push_back(Project(track.homography, corner));
            }
            ::cv::fillConvexPoly(mask, outline, ::cv::Scalar(0));
        }
    }
    const int64_t start = ::cv::getTickCount();
    std::vector<TargetDetector::Detection> found = _detector.Detect(grey, candidates, mask);
    report.detectMs += Milliseconds(start, ::cv::getTickCount());
    report.detectionRan = true;
    _lastDetection = _frame;
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.inliers > b.inliers; });
    for (const TargetDetector::Detection& detection : found) {
        if (active >= Capacity()) {
            break;
        }
        // A lost target seen again takes its old place; in the one-target modes a new target
        // replaces whatever is still held.
        auto existing = std::find_if(_tracks.begin(), _tracks.end(), [&](const Track& track) {
            return track.target == detection.target;
        });
        Track* track = nullptr;
        if (existing != _tracks.end()) {
            track = &*existing;
        } else {
            if (Capacity() == 1) {
                _tracks.clear();
            }
            _tracks.emplace_back();
            track = &_tracks.back();
            track->target = detection.target;
        }
        const bool wasHeld = track->lost;
        track->homography = detection.homography;
        track->level = -1;
        track->blur =
            TemplateAligner::MatchBlur(frame, *_targets[detection.target], detection.homography, 0,
                                       TargetModel::BLUR_STEPS - 1);
        // The detector's refinement is pulled aside by a card smeared along its motion: aligned
        // again on a template swept so, when that is what the frame shows.
        const TemplateAligner::Result smeared = _aligner.AlignSmeared(
            frame, *_targets[detection.target], detection.homography, track->blur);
        if (smeared.smeared && smeared.similarity >= _settings.minTrackingSimilarity) {
            track->homography = smeared.homography;
            ++report.motionBlurred;
        }
        track->hasMotion = false;
        track->veiled = false;
        track->blurCheckDue = false;
        track->lost = false;
        for (OneEuroFilter& filter : track->filters) {
            filter = OneEuroFilter(_settings.smoothing);
        }
        if (!wasHeld) {
            track->pose.reset();
        }
        Publish(*track, seconds, grey.size());
        ++active;
    }
}

// [SECTION] corners and pose

void ImageTargetTracker::Publish(Track& track, double seconds, ::cv::Size frame) {
    const TargetModel& model = *_targets[track.target];
    for (size_t i = 0; i < 4; ++i) {
        ::cv::Point2f corner = Project(track.homography, model.Corners()[i]);
        if (_smooth) {
            // In pixels of a frame `smoothingWidth` wide: the card's speed across the frame, not
            // in its pixels, sets how closely the filter follows.
            const double s = _settings.smoothingWidth > 0.0
                                 ? _settings.smoothingWidth / std::max(1, frame.width)
                                 : 1.0;
            corner.x = static_cast<float>(track.filters[2 * i].Filter(corner.x * s, seconds) / s);
            corner.y =
                static_cast<float>(track.filters[2 * i + 1].Filter(corner.y * s, seconds) / s);
        }
        track.corners[i] = corner;
    }
    const CameraIntrinsics intrinsics =
        _intrinsics.fx > 0.0 ? _intrinsics : PlanarPose::DefaultIntrinsics(frame);
    const double width = model.Data().widthMm / 1000.0;
    const double height = width * model.ReferenceSize().height / model.ReferenceSize().width;
    if (std::optional<glm::mat4> pose =
            PlanarPose(intrinsics).Estimate(track.corners, width, height, track.pose)) {
        track.pose = pose;
    }
}

// [SECTION] per frame

ImageTargetTracker::Report ImageTargetTracker::Process(const ::cv::Mat& image, double seconds) {
    Report report;
    const int64_t start = ::cv::getTickCount();
    // Into the one of the two frame buffers that does not hold the previous frame (kept for the
    // optical flow; it must not share the caller's pixels): no allocation once their size is set.
    ::cv::Mat& grey =
        _greyBuffers[_greyBuffers[0].data != nullptr && _greyBuffers[0].data == _previousGrey.data
                         ? 1
                         : 0];
    if (image.channels() == 3) {
        ::cv::cvtColor(image, grey, ::cv::COLOR_BGR2GRAY);
    } else if (image.channels() == 4) {
        ::cv::cvtColor(image, grey, ::cv::COLOR_BGRA2GRAY);
    } else {
        image.copyTo(grey);
    }
    if (!_previousGrey.empty() && _previousGrey.size() != grey.size()) {
        Reset();
    }
    _previousPyramid.clear();  // of the previous frame; built only when the flow is needed
    _pyramid.Reset(grey);      // shared by the targets
    FramePyramid& frame = _pyramid;

    const int64_t trackStart = ::cv::getTickCount();
    // Where the tracked cards should be now: each card's alignment leaves out the others, which
    // may lie on top of it.
    std::vector<SparseTemplate::Outline> outlines(_tracks.size());
    size_t active = 0;
    for (size_t t = 0; t < _tracks.size(); ++t) {
        if (!_tracks[t].lost) {
            outlines[t] = PredictedOutline(_tracks[t]);
            ++active;
        }
    }
    std::vector<SparseTemplate::Outline> others;
    for (size_t t = 0; t < _tracks.size(); ++t) {
        Track& track = _tracks[t];
        if (track.lost) {
            continue;
        }
        others.clear();
        if (active > 1) {
            for (size_t o = 0; o < _tracks.size(); ++o) {
                if (o != t && !_tracks[o].lost) {
                    others.push_back(outlines[o]);
                }
            }
        }
        if (Follow(track, frame, others, report)) {
            Publish(track, seconds, grey.size());
        } else {
            track.lost = true;
            track.lostSince = seconds;
        }
    }
    const double holdFor = _mode == TrackingOption::Extended ? _settings.extendedHoldSeconds : 0.0;
    std::erase_if(_tracks, [&](const Track& track) {
        return track.lost && !(seconds - track.lostSince < holdFor);
    });
    report.trackMs = Milliseconds(trackStart, ::cv::getTickCount());

    Detect(frame, seconds, report);

    // This frame is the start of the next frame's optical flow (its pyramid is built only when
    // a target needs the flow).
    if (!_tracks.empty()) {
        _previousGrey = grey;
    } else {
        _previousGrey.release();
    }
    for (const Track& track : _tracks) {
        if (!track.pose) {
            continue;
        }
        Target target;
        target.target = track.target;
        target.homography = track.homography;
        target.corners = track.corners;
        target.pose = *track.pose;
        target.held = track.lost;
        report.targets.push_back(target);
    }
    ++_frame;
    report.totalMs = Milliseconds(start, ::cv::getTickCount());
    return report;
}

}  // namespace tracking::cv
