#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

namespace tracking::cv {

// One level of a target's reference image, reduced to what a direct homography alignment needs:
// a few hundred of its strongest-gradient pixels, spread over the picture, each with its grey
// value and its precomputed steepest-descent row (inverse-compositional alignment: the Jacobian
// is taken on the template, once), and a sparse grid of pixels for the similarity check.
//
// Aligning costs a bilinear look-up and an 8×8 update per sample and iteration; nothing of the
// frame is warped or differentiated.
class SparseTemplate {
public:
    static constexpr int SAMPLES = 300;
    static constexpr int CHECK_POINTS = 1024;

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
    // Samples that fall inside one of the `hidden` outlines are left out.
    Outcome Align(const ::cv::Mat& frame, ::cv::Matx33d& levelToFrame, int iterations,
                  double settled, const std::vector<Outline>& hidden = {}) const;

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

    size_t Samples() const { return _count; }

private:
    double _extent = 1.0;   // template pixels per normalised unit
    ::cv::Point2d _centre;  // template pixel at the normalised origin
    // The samples, one array per quantity: normalised template coordinates, grey value, and the
    // steepest-descent row (gradient · d(warp)/d(parameters) at the identity), padded with
    // zeros to a multiple of four.
    size_t _count = 0;
    std::vector<float> _u, _v, _value;
    std::array<std::vector<float>, 8> _steepest;
    Hessian _hessian{};  // Σ J Jᵀ over all samples
    // The check grid: template pixel (start + col · stride, start + row · stride), row by row.
    int _checkStride = 1, _checkStart = 0, _checkCols = 0, _checkRows = 0;
    std::vector<float> _checkValues;
    std::vector<uint8_t> _checkCell;          // cell of each grid point
    std::vector<uint8_t> _cellTextured;       // per cell: enough contrast to be compared alone
    std::array<::cv::Point2d, 4> _corners{};  // of the template, normalised
};

}  // namespace tracking::cv
