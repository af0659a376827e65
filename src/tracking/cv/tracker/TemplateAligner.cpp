#include "tracking/cv/tracker/TemplateAligner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tracking/cv/tracker/HomographyRefiner.h"

namespace tracking::cv {

namespace {

// A coarse level is used only while the card's short side spans at least this many of its pixels.
constexpr double MIN_COARSE_SIDE = 32.0;
// Level pixels per frame pixel at least; levels are a half octave apart, so at most √2 times that.
constexpr double MIN_LEVEL_RATIO = 1.0;
// A level in use is kept until its pixels are this factor beyond the range it would be chosen in.
constexpr double LEVEL_HYSTERESIS = 1.15;
// AlignSmeared: the paths tried (frame pixels, in as many directions over half a turn), how much
// of the plain template's misfit the best swept one may leave at most to be taken, and how many
// times the full frame's iterations it may take to settle (it starts where the detection put the
// card, which a smear pulls pixels away).
constexpr std::array<double, 5> SMEAR_LENGTHS = {4.0, 7.0, 10.0, 13.0, 16.0};
constexpr int SMEAR_DIRECTIONS = 8;
constexpr double SMEAR_MISFIT = 0.8;
constexpr int SMEAR_ITERATIONS = 8;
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

// The sweep of a template (SparseTemplate::Swept) under `levelToFrame` when the frame moves by
// `motion` (frame pixels, over a frame's time) and the camera exposes for `exposure` of a frame.
::cv::Matx33d SweepOf(const ::cv::Matx33d& motion, const ::cv::Matx33d& levelToFrame,
                      double exposure) {
    ::cv::Matx33d inTemplate = levelToFrame.inv() * motion * levelToFrame;
    inTemplate *= 1.0 / inTemplate(2, 2);
    const ::cv::Matx33d eye = ::cv::Matx33d::eye();
    return eye + exposure * (inTemplate - eye);
}

}  // namespace

size_t TemplateAligner::LevelFor(const TargetModel& model, double framePixels, int current,
                                 bool holdCoarser) {
    const std::vector<TargetModel::SparseLevel>& levels = model.SparseLevels();
    auto usable = [&](size_t i) {
        return levels[i].sparse[0].Samples() >= SparseTemplate::SAMPLES / 4;
    };
    if (current >= 0 && static_cast<size_t>(current) < levels.size() &&
        usable(static_cast<size_t>(current))) {
        const double ratio = levels[static_cast<size_t>(current)].scale / framePixels;
        if (ratio >= MIN_LEVEL_RATIO / (holdCoarser ? LEVEL_HYSTERESIS : 1.0) &&
            ratio < MIN_LEVEL_RATIO * std::sqrt(2.0) * LEVEL_HYSTERESIS) {
            return static_cast<size_t>(current);
        }
    }
    size_t chosen = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].scale >= framePixels * MIN_LEVEL_RATIO && usable(i)) {
            chosen = i;
        }
    }
    return chosen;
}

TemplateAligner::Result TemplateAligner::AlignLevels(FramePyramid& frame, const TargetModel& model,
                                                     const ::cv::Matx33d& start, int blur,
                                                     int level, const Outlines& hidden,
                                                     const Previous* previous, Fine& fine) const {
    Result result;
    result.homography = start;
    if (model.SparseLevels().empty() || frame.Size().area() == 0) {
        return result;
    }
    blur = std::clamp(blur, 0, TargetModel::BLUR_STEPS - 1);
    const double scale = ScaleOf(model, start);
    if (!std::isfinite(scale) || scale < 1e-3) {
        return result;
    }
    const ::cv::Size reference = model.ReferenceSize();
    const double shortSide = std::min(reference.width, reference.height);
    ::cv::Matx33d h = start;
    fine = {};
    Outlines hiddenHere;
    // A veil over a card that moves little is measured in the frame's grey levels: a template of
    // a softer blur step than the frame's (as a walk with the card leaves) has less contrast, and
    // in its levels a veil looks fainter than it is. On a card that moves further it is measured
    // in the template's: there the parts' own brightnesses also take up what the smear makes of
    // the card that the template does not show.
    SampleRobustness robust = _settings.robust;
    robust.veilInFrame = previous != nullptr &&
                         HomographyRefiner::CornerDistance(start, previous->homography, model) <
                             _settings.steadyVeil;
    const bool holdCoarser =
        !(_settings.steadyFinerLevel && blur > 0 && robust.veilInFrame && !previous->veiled);
    for (int k = std::clamp(_settings.coarsestLevel, 0, FramePyramid::MAX_LEVELS - 1); k >= 0;
         --k) {
        const double factor = std::ldexp(1.0, -k);  // level-k pixels per full-frame pixel
        if (k > 0 && scale * factor * shortSide < MIN_COARSE_SIDE) {
            continue;
        }
        const size_t index = LevelFor(model, scale * factor, k == 0 ? level : -1, holdCoarser);
        const TargetModel::SparseLevel& sparseLevel = model.SparseLevels()[index];
        const SparseTemplate& sparse =
            sparseLevel.sparse[static_cast<size_t>(k > 0 ? std::max(blur, COARSE_BLUR) : blur)];
        hiddenHere = hidden;
        for (SparseTemplate::Outline& outline : hiddenHere) {
            for (::cv::Point2f& p : outline) {
                p *= static_cast<float>(factor);
            }
        }
        ::cv::Matx33d levelToFrame = Scaling(factor) * h * sparseLevel.fromReference.inv();
        // A half is made only where the alignment reads it.
        FramePart& part = frame.Part(k);
        const SparseTemplate::Outcome outcome =
            sparse.Align(part.picture, levelToFrame,
                         k > 0 ? _settings.coarseIterations : _settings.fineIterations,
                         (k > 0 ? _settings.coarseSettled : _settings.settled) * factor, hiddenHere,
                         &_work, robust, k > 0 ? &part : nullptr);
        result.iterations += outcome.iterations;
        if (!outcome.ok) {
            if (k > 0) {
                continue;  // too little of the card on this level (covered, out of view): skip it
            }
            return result;
        }
        h = Scaling(1.0 / factor) * levelToFrame * sparseLevel.fromReference;
        result.correction = outcome.correction / factor;
        if (k == 0) {
            result.used = outcome.used;
            fine = {&sparse, sparseLevel.fromReference};
            result.level = static_cast<int>(index);
        }
    }
    result.homography = h;
    const SparseTemplate& plain = *fine.sparse;
    if (previous != nullptr && _settings.motionBlur) {
        Sweep(frame.Level(0), *previous, hidden, fine, result);
    }
    const SparseTemplate::Correlation correlation =
        plain.Correlate(frame.Level(0), result.homography * fine.fromReference.inv(), hidden);
    result.similarity = correlation.whole;
    result.agreeing = correlation.agreeing;
    result.veiled = _work.valid && !_work.partRow.empty();
    result.ok = result.correction <= _settings.maxCorrection;
    return result;
}

TemplateAligner::Result TemplateAligner::Align(FramePyramid& frame, const TargetModel& model,
                                               const ::cv::Matx33d& start, int blur, int level,
                                               const Outlines& hidden,
                                               const Previous* previous) const {
    Fine fine;
    Result result = AlignLevels(frame, model, start, blur, level, hidden, previous, fine);
    if (previous == nullptr || !_settings.tornFrames || fine.sparse == nullptr ||
        HomographyRefiner::CornerDistance(result.homography, previous->homography, model) <
            _settings.tearMotion) {
        return result;
    }
    // A torn frame: aligned again on the part with more of the card, the other rows left out.
    const SparseTemplate::Tear tear =
        fine.sparse->FindTear(_work, result.homography * fine.fromReference.inv());
    if (!tear.found || tear.gain < _settings.tearGain || tear.shift < _settings.tearShift) {
        return result;
    }
    constexpr float FAR = 1e5f;
    const float row = static_cast<float>(tear.row);
    const float from = tear.above < 0.5 ? -FAR : row, to = tear.above < 0.5 ? row : FAR;
    Outlines part = hidden;
    part.push_back({::cv::Point2f(-FAR, from), ::cv::Point2f(FAR, from), ::cv::Point2f(FAR, to),
                    ::cv::Point2f(-FAR, to)});
    Result again = AlignLevels(frame, model, result.homography, blur, level, part, previous, fine);
    if (!again.ok) {
        return result;
    }
    again.torn = true;
    again.iterations += result.iterations;
    return again;
}

void TemplateAligner::Sweep(const ::cv::Mat& frame, const Previous& previous,
                            const Outlines& hidden, Fine& fine, Result& result) const {
    const ::cv::Matx33d& h = result.homography;
    const ::cv::Matx33d levelToFrame = h * fine.fromReference.inv();
    // The card's motion since the last frame, in the template's pixels: where each of them was
    // then to where it is now.
    ::cv::Matx33d motion = h * previous.homography.inv();
    motion *= 1.0 / motion(2, 2);
    double moved = 0.0;
    for (const ::cv::Point2d& corner : fine.sparse->CornerPixels()) {
        const ::cv::Point2f now = Project(levelToFrame, ::cv::Point2f(corner));
        const ::cv::Point2f then = Project(motion.inv(), now);
        moved = std::max(moved, static_cast<double>(std::hypot(now.x - then.x, now.y - then.y)));
    }
    result.moved = moved;
    if (moved < _settings.sweptMotion) {
        return;
    }
    // Over the exposure the card moves along a share of that motion, centred on where it is.
    auto sweep = [&](double exposure) { return SweepOf(motion, levelToFrame, exposure); };
    const ::cv::Matx33d eye = ::cv::Matx33d::eye();
    const SparseTemplate& plain = *fine.sparse;
    // Judged on every other sample: the fits differ clearly where it matters.
    constexpr size_t STEP = 2;
    // All on the same samples: those whose path stays on the card at the longest exposure.
    const ::cv::Matx33d reach = sweep(EXPOSURES.back());
    plain.SweptValues(eye, reach, _values, STEP);
    const double plainFit = plain.SampleCorrelation(frame, levelToFrame, &_values, hidden, STEP);
    auto fit = [&](double exposure) {
        plain.SweptValues(sweep(exposure), reach, _values, STEP);
        return plain.SampleCorrelation(frame, levelToFrame, &_values, hidden, STEP);
    };
    auto clearlyBetter = [&](double value) {
        return value > plainFit && 1.0 - value <= _settings.sweptMisfit * (1.0 - plainFit);
    };
    // The share that fits best: the fit along the shares has one peak, so walk uphill from the
    // share nearest the one found before (the camera's exposure changes seldom), else from the
    // middle one, then place the peak between the neighbours by a parabola.
    const int count = static_cast<int>(EXPOSURES.size());
    std::array<double, EXPOSURES.size()> fits;
    fits.fill(std::nan(""));
    auto fitAt = [&](int i) {
        double& value = fits[static_cast<size_t>(i)];
        if (std::isnan(value)) {
            value = fit(EXPOSURES[static_cast<size_t>(i)]);
        }
        return value;
    };
    int from = count / 2;
    if (previous.exposure > 0.0) {
        for (int i = 0; i < count; ++i) {
            if (std::abs(EXPOSURES[static_cast<size_t>(i)] - previous.exposure) <
                std::abs(EXPOSURES[static_cast<size_t>(from)] - previous.exposure)) {
                from = i;
            }
        }
    }
    int at = from;
    for (const int direction : {1, -1}) {
        for (int next = at + direction; next >= 0 && next < count; next += direction) {
            if (!(fitAt(next) > fitAt(at))) {
                break;
            }
            at = next;
        }
        if (at != from) {
            break;  // went up this way: the other way is down
        }
    }
    const double best = fitAt(at);
    if (!clearlyBetter(best)) {
        return;
    }
    double exposure = EXPOSURES[static_cast<size_t>(at)];
    if (at > 0 && at + 1 < count) {
        const double x0 = EXPOSURES[static_cast<size_t>(at - 1)], x1 = exposure,
                     x2 = EXPOSURES[static_cast<size_t>(at + 1)];
        const double f0 = fitAt(at - 1), f1 = best, f2 = fitAt(at + 1);
        const double below = (x1 - x0) * (f1 - f2) - (x1 - x2) * (f1 - f0);
        if (below != 0.0) {
            const double peak =
                x1 - 0.5 * ((x1 - x0) * (x1 - x0) * (f1 - f2) - (x1 - x2) * (x1 - x2) * (f1 - f0)) /
                         below;
            exposure = std::clamp(peak, x0, x2);
        }
    }
    // A smear shorter than this is within the templates' own blur: what fits better then is
    // noise smoothed away, not the motion.
    if (exposure * moved < _settings.sweptSmear) {
        return;
    }
    // A hand speeds up and slows down within a frame's time: the card's motion in the middle of
    // the exposure is not its mean motion since the last frame. That motion extrapolated from the
    // last two by half a frame and by a whole one is tried too, and the best fitting is kept.
    ::cv::Matx33d along = sweep(exposure);
    if (_settings.motionAhead && previous.hasMotion) {
        ::cv::Matx33d before = previous.motion;
        before *= 1.0 / before(2, 2);
        // At a share already tried, its fit is known.
        const auto tried = std::find(EXPOSURES.begin(), EXPOSURES.end(), exposure);
        double best = tried != EXPOSURES.end() ? fitAt(static_cast<int>(tried - EXPOSURES.begin()))
                                               : fit(exposure);
        for (const double ahead : {0.5, 1.0}) {
            const ::cv::Matx33d m = eye + (1.0 + ahead) * (motion - eye) - ahead * (before - eye);
            const ::cv::Matx33d candidate = SweepOf(m, levelToFrame, exposure);
            plain.SweptValues(candidate, reach, _values, STEP);
            const double value =
                plain.SampleCorrelation(frame, levelToFrame, &_values, hidden, STEP);
            if (value > best) {
                best = value;
                along = candidate;
            }
        }
    }
    plain.Swept(along, _swept);
    ::cv::Matx33d refined = levelToFrame;
    const SparseTemplate::Outcome outcome =
        _swept.Align(frame, refined, _settings.fineIterations, _settings.settled, hidden, &_work,
                     _settings.robust);
    result.iterations += outcome.iterations;
    if (!outcome.ok) {
        _work.valid = false;  // of neither the plain result nor this one
        return;
    }
    result.homography = refined * fine.fromReference;
    result.correction = outcome.correction;
    result.exposure = exposure;
    fine.sparse = &_swept;
}

TemplateAligner::Result TemplateAligner::AlignSmeared(FramePyramid& frame, const TargetModel& model,
                                                      const ::cv::Matx33d& start, int blur) const {
    Fine fine;
    Result result = AlignLevels(frame, model, start, blur, -1, {}, nullptr, fine);
    // A card the plain template settles on is not smeared much: nothing more to do.
    if (result.ok || fine.sparse == nullptr || !_settings.motionBlur ||
        !_settings.smearedDetections) {
        return result;
    }
    const ::cv::Mat& image = frame.Level(0);
    const ::cv::Matx33d levelToFrame = result.homography * fine.fromReference.inv();
    const SparseTemplate& plain = *fine.sparse;
    constexpr size_t STEP = 2;
    const double longest = SMEAR_LENGTHS.back();
    const ::cv::Matx33d eye = ::cv::Matx33d::eye();
    const ::cv::Matx33d reach =
        SweepOf(::cv::Matx33d(1, 0, longest, 0, 1, longest, 0, 0, 1), levelToFrame, 1.0);
    plain.SweptValues(eye, reach, _values, STEP);
    const double plainFit = plain.SampleCorrelation(image, levelToFrame, &_values, {}, STEP);
    double best = plainFit;
    ::cv::Matx33d bestSweep = eye;
    for (const double length : SMEAR_LENGTHS) {
        for (int direction = 0; direction < SMEAR_DIRECTIONS; ++direction) {
            const double angle = std::numbers::pi * direction / SMEAR_DIRECTIONS;
            const ::cv::Matx33d path(1, 0, length * std::cos(angle), 0, 1, length * std::sin(angle),
                                     0, 0, 1);
            const ::cv::Matx33d sweep = SweepOf(path, levelToFrame, 1.0);
            plain.SweptValues(sweep, reach, _values, STEP);
            const double value = plain.SampleCorrelation(image, levelToFrame, &_values, {}, STEP);
            if (value > best) {
                best = value;
                bestSweep = sweep;
            }
        }
    }
    if (bestSweep == eye || 1.0 - best > SMEAR_MISFIT * (1.0 - plainFit)) {
        return result;
    }
    plain.Swept(bestSweep, _swept);
    ::cv::Matx33d refined = levelToFrame;
    const SparseTemplate::Outcome outcome =
        _swept.Align(image, refined, SMEAR_ITERATIONS * _settings.fineIterations, _settings.settled,
                     {}, &_work, _settings.robust);
    if (!outcome.ok || outcome.correction > _settings.maxCorrection) {
        return result;
    }
    const SparseTemplate::Correlation correlation = plain.Correlate(image, refined);
    result.ok = true;
    result.homography = refined * fine.fromReference;
    result.iterations += outcome.iterations;
    result.correction = outcome.correction;
    result.similarity = correlation.whole;
    result.agreeing = correlation.agreeing;
    result.smeared = true;
    return result;
}

int TemplateAligner::MatchBlur(FramePyramid& frame, const TargetModel& model,
                               const ::cv::Matx33d& homography, int first, int last, int current,
                               int level, const Outlines& hidden, int* best) {
    first = std::clamp(first, 0, TargetModel::BLUR_STEPS - 1);
    last = std::clamp(last, first, TargetModel::BLUR_STEPS - 1);
    const double scale = ScaleOf(model, homography);
    if (model.SparseLevels().empty() || !std::isfinite(scale) || scale < 1e-3) {
        if (best != nullptr) {
            *best = std::clamp(current, first, last);
        }
        return std::clamp(current, first, last);
    }
    const TargetModel::SparseLevel& sparseLevel =
        model.SparseLevels()[LevelFor(model, scale, level)];
    const ::cv::Matx33d levelToFrame = homography * sparseLevel.fromReference.inv();
    int bestStep = -1;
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
            bestStep = b;
        }
    }
    if (best != nullptr) {
        *best = bestStep;
    }
    if (current >= first && current <= last &&
        bestSimilarity < currentSimilarity + BLUR_SWITCH_MARGIN) {
        return current;
    }
    return bestStep;
}

}  // namespace tracking::cv
