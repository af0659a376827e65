#pragma once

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
class TemplateAligner {
public:
    struct Settings {
        int coarsestLevel = 2;        // frame pyramid level the alignment starts on
        int coarseIterations = 4;     // per coarse level
        int fineIterations = 6;       // on the full frame
        double coarseSettled = 0.25;  // a step moving the corners less (frame pixels) ends a coarse
        double settled = 0.03;        // level, or the full-frame one
        double maxCorrection = 0.15;  // a last step moving more has not converged: fails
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
    };
    using Outlines = std::vector<SparseTemplate::Outline>;

    TemplateAligner() = default;
    explicit TemplateAligner(const Settings& settings) : _settings(settings) {}

    // Aligns `model` from `start` (reference pixels to frame pixels) with the templates of blur
    // step `blur` (0 … TargetModel::BLUR_STEPS - 1). `level`: the sparse level used last time at
    // full frame size (-1: none), kept while it still fits, so that a card at the size where two
    // levels meet does not flip between them. `hidden`: outlines in frame pixels whose insides
    // are left out (other cards that may lie on top of this one).
    Result Align(FramePyramid& frame, const TargetModel& model, const ::cv::Matx33d& start,
                 int blur = 0, int level = -1, const Outlines& hidden = {}) const;

    // The blur step among `first` … `last` whose template correlates best with the frame under
    // `homography`; `current` (if in that range) is kept unless another is clearly better.
    // `level` and `hidden` as for Align.
    static int MatchBlur(FramePyramid& frame, const TargetModel& model,
                         const ::cv::Matx33d& homography, int first, int last, int current = -1,
                         int level = -1, const Outlines& hidden = {});

    // The index of the sparse level to align on when one reference pixel covers `framePixels`
    // pixels of the frame level: the coarsest whose pixels are at most about 1.2 frame pixels;
    // `current` is kept while its pixels are between about 0.7 and 1.4 frame pixels.
    static size_t LevelFor(const TargetModel& model, double framePixels, int current = -1);

private:
    Settings _settings;
};

}  // namespace tracking::cv
