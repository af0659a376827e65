/*
 * Refines a homography from coarse to fine. Align walks the frame pyramid from the coarsest
 * configured level down to the full frame, each level starting from the homography the one before
 * it left, and then scores the result by correlation. LevelFor picks the reference level whose
 * pixel size suits the frame level at hand. MatchBlur moves nothing: it only compares the blur
 * steps of one reference level under a given homography. Nothing but the settings outlives a call,
 * so the caller carries level and blur step from frame to frame.
 */
#include "tracking/cv/tracker/TemplateAligner.h"

#include <algorithm>
#include <cmath>

#include "tracking/cv/tracker/HomographyRefiner.h"

namespace tracking::cv {

namespace {

// A coarse level is used only while the card's short side spans at least this many of its pixels.
constexpr double MIN_COARSE_SIDE = 32.0;
// Level pixels per frame pixel at least; levels are a half octave apart, so at most √2 times that.
constexpr double MIN_LEVEL_RATIO = 1.0;
// A level in use is kept until its pixels are this factor beyond the range it would be chosen in.
constexpr double LEVEL_HYSTERESIS = 1.15;
// Coarse levels align on templates at least this blurred: smooth templates pull in from further.
constexpr int COARSE_BLUR = 2;
// How much better another blur step must correlate to replace the current one.
constexpr double BLUR_SWITCH_MARGIN = 0.002;

::cv::Matx33d Scaling(double s) {
    return {s, 0, 0, 0, s, 0, 0, 0, 1};
}

// Measured at the centre of the reference, because under perspective the scale differs from point
// to point.
double ScaleOf(const TargetModel& model, const ::cv::Matx33d& homography) {
    const ::cv::Size reference = model.ReferenceSize();
    return HomographyRefiner::ScaleAt(
        homography, ::cv::Point2f(reference.width * 0.5f, reference.height * 0.5f));
}

}  // namespace

size_t TemplateAligner::LevelFor(const TargetModel& model, double framePixels, int current) {
    const std::vector<TargetModel::SparseLevel>& levels = model.SparseLevels();
    auto usable = [&](size_t i) {
        return levels[i].sparse[0].Samples() >= SparseTemplate::SAMPLES / 4;
    };
    if (current >= 0 && static_cast<size_t>(current) < levels.size() &&
        usable(static_cast<size_t>(current))) {
        // Level pixels per frame pixel. The current level stays from 1 / 1.15 ≈ 0.87 up to √2 ·
        // 1.15 ≈ 1.63: with framePixels 0.5, a level of scale 0.45 (ratio 0.9) is kept, although a
        // fresh choice asks for at least 0.5.
        const double ratio = levels[static_cast<size_t>(current)].scale / framePixels;
        if (ratio >= MIN_LEVEL_RATIO / LEVEL_HYSTERESIS &&
            ratio < MIN_LEVEL_RATIO * std::sqrt(2.0) * LEVEL_HYSTERESIS) {
            return static_cast<size_t>(current);
        }
    }
    // Level 0 is the fallback when no level qualifies, for instance when the card appears larger
    // than the finest reference. The last match wins, which relies on the levels being sorted from
    // fine to coarse.
    size_t chosen = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].scale >= framePixels * MIN_LEVEL_RATIO && usable(i)) {
            chosen = i;
        }
    }
    return chosen;
}

TemplateAligner::Result TemplateAligner::Align(FramePyramid& frame, const TargetModel& model,
                                               const ::cv::Matx33d& start, int blur, int level,
                                               const Outlines& hidden) const {
    Result result;
    result.homography = start;
    if (model.SparseLevels().empty() || frame.Size().area() == 0) {
        return result;
    }
    blur = std::clamp(blur, 0, TargetModel::BLUR_STEPS - 1);
    const double scale = ScaleOf(model, start);
    // LevelFor divides by this scale, so a degenerate homography has to stop here; the result then
    // carries `start` and ok = false.
    if (!std::isfinite(scale) || scale < 1e-3) {
        return result;
    }
    const ::cv::Size reference = model.ReferenceSize();
    const double shortSide = std::min(reference.width, reference.height);
    ::cv::Matx33d h = start;
    const SparseTemplate* fine = nullptr;
    ::cv::Matx33d fineFromReference;
    Outlines hiddenHere;
    for (int k = std::clamp(_settings.coarsestLevel, 0, FramePyramid::MAX_LEVELS - 1); k >= 0;
         --k) {
        const double factor = std::ldexp(1.0, -k);  // level-k pixels per full-frame pixel
        // Example: a short side of 200 at scale 0.5 spans 25 pixels on level 2, which is skipped,
        // and 50 on level 1, which is used. Level 0 is exempt from the test, however small the
        // card.
        if (k > 0 && scale * factor * shortSide < MIN_COARSE_SIDE) {
            continue;
        }
        // The remembered level belongs to the full frame; coarse levels choose afresh.
        const size_t index = LevelFor(model, scale * factor, k == 0 ? level : -1);
        const TargetModel::SparseLevel& sparseLevel = model.SparseLevels()[index];
        const SparseTemplate& sparse =
            sparseLevel.sparse[static_cast<size_t>(k > 0 ? std::max(blur, COARSE_BLUR) : blur)];
        // Copied anew from the full-frame outlines on each level, so that the factors do not pile
        // up: at k = 2 a coordinate of 400 becomes 100.
        hiddenHere = hidden;
        for (SparseTemplate::Outline& outline : hiddenHere) {
            for (::cv::Point2f& p : outline) {
                p *= static_cast<float>(factor);
            }
        }
        ::cv::Matx33d levelToFrame = Scaling(factor) * h * sparseLevel.fromReference.inv();
        // levelToFrame goes in as the start and is read back below as the refined mapping. The
        // settling limit is given in frame pixels and converted to this level's: 0.25 becomes
        // 0.0625 at k = 2.
        const SparseTemplate::Outcome outcome = sparse.Align(
            frame.Level(k), levelToFrame,
            k > 0 ? _settings.coarseIterations : _settings.fineIterations,
            (k > 0 ? _settings.coarseSettled : _settings.settled) * factor, hiddenHere);
        result.iterations += outcome.iterations;
        if (!outcome.ok) {
            if (k > 0) {
                continue;  // too little of the card on this level (covered, out of view): skip it
            }
            // The homography is still `start` here, since h is copied into the result only after
            // the loop.
            return result;
        }
        // Undoes both changes of coordinates, so that h maps reference pixels to full-frame pixels
        // again before the next level builds on it.
        h = Scaling(1.0 / factor) * levelToFrame * sparseLevel.fromReference;
        result.correction = outcome.correction / factor;
        if (k == 0) {
            result.used = outcome.used;
            fine = &sparse;
            fineFromReference = sparseLevel.fromReference;
            result.level = static_cast<int>(index);
        }
    }
    result.homography = h;
    // `fine` is set by now: level 0 is never skipped for size, and a failure on it has already
    // returned.
    const SparseTemplate::Correlation correlation =
        fine->Correlate(frame.Level(0), h * fineFromReference.inv(), hidden);
    result.similarity = correlation.whole;
    result.agreeing = correlation.agreeing;
    // The correction is that of the full frame, the last level to write it.
    result.ok = result.correction <= _settings.maxCorrection;
    return result;
}

int TemplateAligner::MatchBlur(FramePyramid& frame, const TargetModel& model,
                               const ::cv::Matx33d& homography, int first, int last, int current,
                               int level, const Outlines& hidden) {
    first = std::clamp(first, 0, TargetModel::BLUR_STEPS - 1);
    // Clamped against the already clamped `first`, so the range holds at least one step.
    last = std::clamp(last, first, TargetModel::BLUR_STEPS - 1);
    const double scale = ScaleOf(model, homography);
    if (model.SparseLevels().empty() || !std::isfinite(scale) || scale < 1e-3) {
        // With no comparison possible the current step stands, moved into the range; -1 becomes
        // `first`.
        return std::clamp(current, first, last);
    }
    const TargetModel::SparseLevel& sparseLevel =
        model.SparseLevels()[LevelFor(model, scale, level)];
    const ::cv::Matx33d levelToFrame = homography * sparseLevel.fromReference.inv();
    int best = -1;
    // Below the lowest possible correlation of -1, so the first step tried can take the lead.
    double bestSimilarity = -2.0;
    double currentSimilarity = -2.0;
    for (int b = first; b <= last; ++b) {
        const double similarity = sparseLevel.sparse[static_cast<size_t>(b)]
                                      .Correlate(frame.Level(0), levelToFrame, hidden)
                                      .whole;
        if (b == current) {
            currentSimilarity = similarity;
        }
        if (similarity > bestSimilarity) {
            bestSimilarity = similarity;
            best = b;
        }
    }
    // Example: with the current step at 0.900, a best of 0.901 changes nothing, while 0.903 takes
    // over. This keeps noise from flipping the step between frames.
    if (current >= first && current <= last &&
        bestSimilarity < currentSimilarity + BLUR_SWITCH_MARGIN) {
        return current;
    }
    return best;
}

}  // namespace tracking::cv
