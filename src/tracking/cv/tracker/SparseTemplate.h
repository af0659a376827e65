#pragma once

#include <array>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// What an alignment of a SparseTemplate does besides its Huber weights about what light does to a
// printed card: glare, a reflection, a shadow.
struct SampleRobustness {
    // Samples where the frame is clipped (a pixel of the look-up at or above `clippedLevel`,
    // washed out by glare or a reflection) say nothing of where the card is: left out.
    bool skipClipped = false;
    int clippedLevel = 255;
    // Each of the template's PARTS × PARTS parts gets a brightness of its own, solved along with
    // each step, while those brightnesses differ by more than `veilLevel` grey levels (RMS over
    // the samples, less what a contrast a little off makes of them): a veil of glare or a shadow
    // over part of the card, which would otherwise pull the alignment along its slope. 0: one
    // brightness for the whole card, always.
    double veilLevel = 0.0;
    // `veilLevel` in the frame's grey levels instead of the template's (a template blurred more
    // than the frame has less contrast: in its levels a veil looks fainter than it is).
    bool veilInFrame = false;
    // With `veilInFrame`, parts that differ by the veil's level in the frame's grey levels but
    // not in the template's are taken for a veil only when they also differ by at least this
    // share of the samples' residual (RMS, weighted as the parts are): on a frame sharper than
    // the template the residuals are large, and the parts' means differ by some of them without
    // any veil (noise alone makes about 0.22 of it).
    double veilShare = 0.0;
};

// A frame whose pixels are made as they are read (a half of a FramePyramid's frame): `picture`
// has the frame's size, and only its pixels inside `made` are made. Whatever reads it asks for
// the pixels it is about to read first.
class FramePart {
public:
    ::cv::Mat picture;
    ::cv::Rect made;
    // Makes the pixels of `wanted` (those inside the picture), widening `made` to hold them.
    virtual void Need(const ::cv::Rect& wanted) = 0;

protected:
    ~FramePart() = default;
};

// One level of a target's reference image, reduced to what a direct homography alignment needs:
// a few hundred of its strongest-gradient pixels, spread over the picture, each with its grey
// value and its precomputed steepest-descent row (inverse-compositional alignment: the Jacobian
// is taken on the template, once), and a sparse grid of pixels for the similarity check.
//
// Aligning costs a bilinear look-up and an 8×8 update per sample and iteration; nothing of the
// frame is warped or differentiated.
//
// Two things real cameras do are handled on the samples too: a card that moves while the picture
// is exposed is blurred along its path (`Swept` makes a copy of the template blurred so), and a
// torn frame (rows above some row taken at another moment than those below) shows the card's
// upper part shifted against its lower part (`FindTear`).
class SparseTemplate {
public:
    static constexpr int SAMPLES = 300;
    static constexpr int CHECK_POINTS = 1024;
    static constexpr int PARTS = 4;  // a side, for SampleRobustness::veilLevel

    struct Outcome {
        bool ok = false;  // converged to a finite homography with enough samples in view
        int iterations = 0;
        int used = 0;             // samples inside the frame in the last iteration
        double correction = 0.0;  // how far the last step moved the corners, frame pixels
    };

    // 8×8 normal matrix of an alignment step; only the upper triangle is used.
    using Hessian = std::array<std::array<double, 8>, 8>;

    // A convex quadrilateral in frame pixels (e.g. another card lying over this one).
    using Outline = std::array<::cv::Point2f, 4>;

    SparseTemplate() = default;
    // `image`: the level's 8-bit grey picture; `blur`: the Gaussian blur (sigma, pixels) applied
    // to it first, to match frames that are that much softer than the picture.
    explicit SparseTemplate(const ::cv::Mat& image, double blur = 0.0, int samples = SAMPLES);

    // Refines `levelToFrame` (template pixels to pixels of `frame`, 8-bit grey) by robust
    // Gauss-Newton steps, at most `iterations`, stopping once a step moves the corners less than
    // `settled` frame pixels. Brightness and contrast differences are taken out on the way.
    // Samples that fall inside one of the `hidden` outlines are left out, and `robust` says what
    // else is left out or taken out (clipped samples, a veil).
    // `work`, when given, holds the buffers (kept from call to call) and is left with what the
    // last step saw (for FindTear). `part`, when given, is what `frame` is the picture of: the
    // pixels of each look-up are asked for before they are read.
    struct Workspace;
    Outcome Align(const ::cv::Mat& frame, ::cv::Matx33d& levelToFrame, int iterations,
                  double settled, const std::vector<Outline>& hidden = {},
                  Workspace* work = nullptr, const SampleRobustness& robust = {},
                  FramePart* part = nullptr) const;

    // How the template's check grid compares with the frame under `levelToFrame`, leaving out
    // what falls inside the `hidden` outlines.
    struct Correlation {
        // Normalised cross-correlation over the grid; 0 when less than a quarter of it is left.
        double whole = 0.0;
        // Share of the grid's textured cells (CELLS_X × CELLS_Y) in view that correlate on their
        // own: low when something covers part of the card, which the whole can hide.
        double agreeing = 0.0;
    };
    static constexpr int CELLS_X = 6;
    static constexpr int CELLS_Y = 4;
    Correlation Correlate(const ::cv::Mat& frame, const ::cv::Matx33d& levelToFrame,
                          const std::vector<Outline>& hidden = {}) const;

    // [SECTION] motion blur
    // `sweep` maps each template pixel p from where it is in the middle of the exposure to where
    // it is at its end (template pixels); over the exposure it goes from p - d/2 to p + d/2, with
    // d = sweep(p) - p.
    //
    // The samples' values as a picture so blurred shows them (averaged along each one's path),
    // of every `step`-th sample whose path under `reach` (a sweep at least as long) stays in
    // the picture; the others are NaN (what the card lies on is not known). Values under
    // several sweeps with the same `reach` are of the same samples, to be compared.
    void SweptValues(const ::cv::Matx33d& sweep, const ::cv::Matx33d& reach,
                     std::vector<float>& values, size_t step = 1) const;
    // The template as a picture so blurred shows it: values, gradients and Hessian of the samples
    // along their paths, into `out` (whose buffers are reused), without the samples whose path
    // leaves the picture. The copy aligns like this template but has no check grid: compare
    // with `Correlate` of this one.
    void Swept(const ::cv::Matx33d& sweep, SparseTemplate& out) const;
    // Normalised cross-correlation of the samples' values (`values`, as SweptValues gives them,
    // or the template's own when null) with the frame under `levelToFrame`, over every `step`-th
    // sample, leaving out what the `hidden` outlines cover; 0 with fewer than a few dozen
    // samples in view.
    double SampleCorrelation(const ::cv::Mat& frame, const ::cv::Matx33d& levelToFrame,
                             const std::vector<float>* values,
                             const std::vector<Outline>& hidden = {}, size_t step = 1) const;

    // [SECTION] torn frames
    // The buffers an alignment works in, and what its last step saw: per sample its residual
    // (template grey levels), robust weight (0: out of view) and frame row, and the step's
    // normal equations (the sample arrays may be longer than the samples).
    struct Workspace {
        bool valid = false;  // the last step's part is of the last alignment
        std::vector<float> residual, weight, row;
        Hessian hessian{};  // upper triangle
        std::array<double, 8> gradient{};
        double energy = 0.0;  // Σ weight · residual²
        size_t used = 0;      // samples in view
        // Scratch.
        std::vector<float> observed, lastWeight, magnitude, weightedResidual;
        std::vector<uint8_t> inside;
        std::vector<uint32_t> light;
        // Per part, the weighted mean steepest-descent row of the last step (empty: one
        // brightness for all); the residuals are of each part's own brightness.
        std::vector<std::array<float, 8>> partRow;
        std::array<std::vector<float>, 8> compact, scaled;
    };
    // Looks, in what the last step of an alignment saw, for the frame row at which a shift of
    // the samples above it explains most of what the homography leaves unexplained (to first
    // order: the shift of one part that the homography cannot make by bending). A frame of two
    // moments gives a clear row and a large share explained; a whole picture a few per cent.
    // `levelToFrame` (the alignment's result) converts the shift to frame pixels.
    struct Tear {
        bool found = false;
        double row = 0.0;    // frame row between the two parts
        double shift = 0.0;  // of the upper part against the lower one, frame pixels
        double gain = 0.0;   // share of the samples' robust residual that the shift explains
        double above = 0.0;  // share of the samples in view above `row`
    };
    Tear FindTear(const Workspace& last, const ::cv::Matx33d& levelToFrame) const;

    size_t Samples() const { return _count; }
    // The template's corners in its own pixels: top-left, top-right, bottom-right, bottom-left.
    std::array<::cv::Point2d, 4> CornerPixels() const;

private:
    // Sample i's position in the template's pixels and its path under `sweep`; false when the
    // path leaves the picture.
    bool Path(size_t i, const ::cv::Matx33f& sweep, float& px, float& py, float& dx,
              float& dy) const;

    double _extent = 1.0;   // template pixels per normalised unit
    ::cv::Point2d _centre;  // template pixel at the normalised origin
    // The samples, one array per quantity: normalised template coordinates, grey value, and the
    // steepest-descent row (gradient · d(warp)/d(parameters) at the identity), padded with
    // zeros to a multiple of four.
    size_t _count = 0;
    std::vector<float> _u, _v, _value;
    std::array<std::vector<float>, 8> _steepest;
    std::vector<float> _rows;    // the same rows sample by sample (8 a sample), for FindTear
    std::vector<uint8_t> _part;  // the part (of PARTS × PARTS) each sample lies in
    Hessian _hessian{};          // Σ J Jᵀ over all samples
    // The check grid: template pixel (start + col · stride, start + row · stride), row by row.
    int _checkStride = 1, _checkStart = 0, _checkCols = 0, _checkRows = 0;
    std::vector<float> _checkValues;
    std::vector<uint8_t> _checkCell;          // cell of each grid point
    std::vector<uint8_t> _cellTextured;       // per cell: enough contrast to be compared alone
    std::array<::cv::Point2d, 4> _corners{};  // of the template, normalised
    // The level's picture at the template's blur, 8-bit, for swept copies (shared with them).
    std::shared_ptr<const ::cv::Mat> _picture;
    double _blur = 0.0;  // Gaussian sigma of _picture, pixels
};

}  // namespace tracking::cv
