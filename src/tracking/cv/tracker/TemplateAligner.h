#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "tracking/cv/tracker/FramePyramid.h"
#include "tracking/cv/tracker/SparseTemplate.h"
#include "tracking/cv/tracker/TargetModel.h"

namespace tracking::cv {

// Frame-to-frame alignment of a tracked target: its sparse reference templates
// (SparseTemplate) are aligned coarse to fine, first on a half-size level of the frame's pyramid
// (which pulls in from a few pixels away), then on the full frame, each time on the reference
// level whose pixels are about as large as the frame's, at the blur step that matches the
// frames. The result is checked by the normalised cross-correlation of the reference with the
// frame. Everything per frame (the pyramid) is shared between targets; everything per target
// (samples, Jacobians) was prepared when the target was loaded.
//
// Given where the card was in the last frame, two things of real cameras are looked at after the
// full-frame step. Motion blur: a card that moved far is blurred along its path, for as long as
// the camera exposes; the full-frame template is swept along the card's motion since the last
// frame (for the share of a frame's time the exposure is found to last, or along that motion
// extrapolated from the last two when the hand speeds up or slows down) and aligned again when
// that fits the frame better and stands for a smear longer than the templates' own blur. Torn
// frames: when the rows above some row were taken at another moment than those below, the card's
// two parts are shifted against each other and the homography bends to fit both; the frame is
// aligned again on the part that holds more of the card, the other rows left out.
//
// An aligner keeps scratch space for the swept templates: one aligner serves one thread.
class TemplateAligner {
public:
    struct Settings {
        int coarsestLevel = 2;        // frame pyramid level the alignment starts on
        int coarseIterations = 4;     // per coarse level
        int fineIterations = 6;       // on the full frame
        double coarseSettled = 0.25;  // a step moving the corners less (frame pixels) ends a coarse
        double settled = 0.03;        // level, or the full-frame one
        double maxCorrection = 0.15;  // a last step moving more has not converged: fails
        // Motion blur: looked at when some corner moved at least `sweptMotion` frame pixels since
        // the last frame; the swept template is used when it leaves at most `sweptMisfit` of
        // the plain one's misfit (1 - correlation of the samples; 1: whenever it fits better)
        // and the smear it stands for (exposure times that motion) is at least `sweptSmear`
        // frame pixels.
        bool motionBlur = true;
        bool motionAhead = true;        // also tried: the motion extrapolated from the last two
        bool smearedDetections = true;  // AlignSmeared looks for a smear (else: plain Align)
        double sweptMotion = 5.0;
        double sweptMisfit = 1.0;
        double sweptSmear = 4.0;
        // Torn frames: a shift of the part above some row that explains at least `tearGain` of
        // the residual and is at least `tearShift` frame pixels long. Looked at only when some
        // corner moved at least `tearMotion` frame pixels since the last frame: the parts of a
        // torn frame are as far apart as the card moved between their moments, and the
        // homography bent between them is off by less than half that.
        bool tornFrames = true;
        double tearGain = 0.25;
        double tearShift = 1.0;
        double tearMotion = 3.0;
        // Light on the card (glare, reflections, shadows), on every level: clipped samples left
        // out, a veil over part of the card taken out.
        SampleRobustness robust{
            .skipClipped = true, .clippedLevel = 255, .veilLevel = 10.0, .veilShare = 0.35};
        // The veil is measured in the frame's grey levels (SampleRobustness::veilInFrame) on a
        // card that the prediction moves less than `steadyVeil` frame pixels since the last frame
        // (0: never), else in the template's; found in the frame's levels only, it must make at
        // least `robust.veilShare` of the residual.
        double steadyVeil = 5.0;
        // On such a steady card aligned on a blurred template, with no veil taken out in the last
        // frame, the sparse level is not held coarser than the frame (LevelFor's `current`): a
        // card that comes closer slowly would otherwise stay on a level whose pixels are larger
        // than the frame's, with a template softer than the frame on it.
        bool steadyFinerLevel = true;
    };
    // Where the card was in the last frame, for motion blur and torn frames.
    struct Previous {
        ::cv::Matx33d homography;  // reference pixels to the last frame's pixels
        double exposure = 0.0;     // share of a frame's time the camera exposes (0: not found yet)
        bool hasMotion = false;    // `motion` is known
        ::cv::Matx33d motion;      // into the last frame: the frame before's pixels to its pixels
        bool veiled = false;       // the last frame's alignment took a veil out (Result::veiled)
    };
    struct Result {
        bool ok = false;
        ::cv::Matx33d homography;  // reference pixels to frame pixels
        int used = 0;              // samples in view on the full frame
        int iterations = 0;        // over all levels
        double similarity = 0.0;   // normalised cross-correlation of reference and frame
        double agreeing = 0.0;     // share of the reference's textured parts that correlate alone
        double correction = 0.0;   // how far the last step moved the corners, frame pixels
        int level = -1;            // the sparse level aligned on at full frame size
        double exposure = 0.0;     // the share of the motion the template was swept along (0: none)
        double moved = 0.0;        // farthest a corner moved since the last frame, frame pixels
        bool torn = false;         // aligned on one part of a torn frame
        bool smeared = false;      // AlignSmeared: aligned on a template swept along a path
        bool veiled = false;       // its last step took a veil over part of the card out
    };
    using Outlines = std::vector<SparseTemplate::Outline>;

    TemplateAligner() = default;
    explicit TemplateAligner(const Settings& settings) : _settings(settings) {}

    // Aligns `model` from `start` (reference pixels to frame pixels) with the templates of blur
    // step `blur` (0 … TargetModel::BLUR_STEPS - 1). `level`: the sparse level used last time at
    // full frame size (-1: none), kept while it still fits, so that a card at the size where two
    // levels meet does not flip between them. `hidden`: outlines in frame pixels whose insides
    // are left out (other cards that may lie on top of this one). `previous`: where the card was
    // in the last frame (null: nothing known, no motion blur or tear looked at).
    Result Align(FramePyramid& frame, const TargetModel& model, const ::cv::Matx33d& start,
                 int blur = 0, int level = -1, const Outlines& hidden = {},
                 const Previous* previous = nullptr) const;

    // After a detection, when nothing is known of the card's motion: aligns `model` from `start`
    // as Align does; when that does not settle, looks whether the card is smeared along a
    // straight path (a hand moving while the camera exposed: 4 to 16 px in four directions) and,
    // when a template swept so fits clearly better, aligns on that. `smeared` of the result
    // tells.
    Result AlignSmeared(FramePyramid& frame, const TargetModel& model, const ::cv::Matx33d& start,
                        int blur = 0) const;

    // The blur step among `first` … `last` whose template correlates best with the frame under
    // `homography`; `current` (if in that range) is kept unless another is clearly better.
    // `level` and `hidden` as for Align. `best`, when given, is set to the step that correlates
    // best, however little (`current` where nothing could be compared).
    static int MatchBlur(FramePyramid& frame, const TargetModel& model,
                         const ::cv::Matx33d& homography, int first, int last, int current = -1,
                         int level = -1, const Outlines& hidden = {}, int* best = nullptr);

    // The index of the sparse level to align on when one reference pixel covers `framePixels`
    // pixels of the frame level: the coarsest whose pixels are at most a frame pixel; `current`
    // is kept while its pixels are between about 0.6 and 1.15 frame pixels (with `holdCoarser`
    // false, only up to a frame pixel: a coarser one is chosen afresh).
    static size_t LevelFor(const TargetModel& model, double framePixels, int current = -1,
                           bool holdCoarser = true);

    // Shares of a frame's time tried for the exposure, shortest first: from the middle one
    // towards the side that fits better, for as long as the fit improves.
    static constexpr std::array<double, 6> EXPOSURES = {0.125, 0.25, 0.5, 0.75, 1.0, 1.25};

private:
    // The full-frame template aligned on last and the reference-to-level map of its level.
    struct Fine {
        const SparseTemplate* sparse = nullptr;
        ::cv::Matx33d fromReference;
    };
    Result AlignLevels(FramePyramid& frame, const TargetModel& model, const ::cv::Matx33d& start,
                       int blur, int level, const Outlines& hidden, const Previous* previous,
                       Fine& fine) const;
    // Aligns again with the full-frame template swept along the motion since `previous`, when
    // that fits clearly better; updates `result` and, when swept, `fine` to the swept copy.
    void Sweep(const ::cv::Mat& frame, const Previous& previous, const Outlines& hidden, Fine& fine,
               Result& result) const;

    Settings _settings;
    mutable SparseTemplate _swept;       // scratch: the template swept along the measured motion
    mutable SparseTemplate _predicted;   // scratch: a template swept along the assumed motion
    mutable std::vector<float> _values;  // scratch: swept values
    // Scratch of the alignments; its last step is that of the full-frame alignment last made.
    mutable SparseTemplate::Workspace _work;
};

}  // namespace tracking::cv
