#include "tracking/cv/tracker/SparseTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace tracking::cv {

namespace {

constexpr int GRID_X = 8;  // sample spreading: at most a share of the samples per cell
constexpr int GRID_Y = 6;
constexpr float MIN_GRADIENT = 6.0f;   // grey levels per pixel
constexpr int MIN_USED = 32;           // samples in view for a step to count
constexpr double HUBER = 1.345;        // Huber threshold in robust standard deviations
constexpr double MIN_SIGMA = 1.0;      // grey levels: noise floor of the robust scale
constexpr double STEP_DAMPING = 0.75;  // share of each Gauss-Newton step taken
// A check cell is compared on its own when its grey values spread at least this much, and
// agrees when it correlates at least this well.
constexpr double MIN_CELL_DEVIATION = 10.0;
constexpr double MIN_CELL_CORRELATION = 0.5;
// Swept copies: points along a sample's path about this far apart (template pixels), at most
// this many.
constexpr float PATH_SPACING = 1.0f;
constexpr int MAX_PATH_POINTS = 32;
// Torn frames: the samples in view are summed in this many bands of frame rows; the parts on
// either side of a split must each hold at least a sixth of them.
constexpr int TEAR_BANDS = 32;
constexpr int TEAR_LEAST_SHARE = 6;

// Bilinear look-up; the caller keeps (x, y) inside [0, cols - 1) × [0, rows - 1). With `clipped`
// given, it tells whether one of the four pixels is at least `level`.
inline float Bilinear(const ::cv::Mat& image, float x, float y, uint8_t level = 255,
                      bool* clipped = nullptr) {
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const uint8_t* row = image.ptr<uint8_t>(y0) + x0;
    const uint8_t* next = row + image.step[0];
    if (clipped != nullptr) {
        *clipped = std::max(std::max(row[0], row[1]), std::max(next[0], next[1])) >= level;
    }
    const float top = row[0] + fx * (static_cast<float>(row[1]) - row[0]);
    const float bottom = next[0] + fx * (static_cast<float>(next[1]) - next[0]);
    return top + fy * (bottom - top);
}

// Σ a[i] · b[i]; n a multiple of 4.
inline double Dot(const float* a, const float* b, size_t n) {
#if CV_SIMD128
    ::cv::v_float32x4 sum = ::cv::v_setzero_f32();
    for (size_t i = 0; i < n; i += 4) {
        sum = ::cv::v_muladd(::cv::v_load(a + i), ::cv::v_load(b + i), sum);
    }
    return ::cv::v_reduce_sum(sum);
#else
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += a[i] * b[i];
    }
    return sum;
#endif
}

// The k-th smallest (from 0) of `values`, non-negative and not NaN, as std::nth_element places
// it: their bit patterns order them as their values do, so the value is settled a byte at a time
// from the top by counting, without the comparisons' unforeseeable branches. `values` is left in
// another order.
float KthSmallest(std::vector<float>& values, size_t k) {
    size_t count = values.size();
    uint32_t prefix = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        std::array<uint32_t, 256> histogram{};
        for (size_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &values[i], sizeof bits);
            ++histogram[(bits >> shift) & 0xFFu];
        }
        uint32_t digit = 0;
        while (k >= histogram[digit]) {
            k -= histogram[digit];
            ++digit;
        }
        prefix |= digit << shift;
        // Only the values with this byte go on, moved to the front.
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &values[i], sizeof bits);
            if (((bits >> shift) & 0xFFu) == digit) {
                values[kept++] = values[i];
            }
        }
        count = kept;
    }
    float value;
    std::memcpy(&value, &prefix, sizeof value);
    return value;
}

// Σ w[i] · r[i]², summed in any order (for a bound, not a result).
inline double WeightedSquares(const float* w, const float* r, size_t n) {
    size_t i = 0;
    double sum = 0.0;
#if CV_SIMD128
    ::cv::v_float32x4 vector = ::cv::v_setzero_f32();
    for (; i + 4 <= n; i += 4) {
        const ::cv::v_float32x4 x = ::cv::v_load(r + i);
        vector = ::cv::v_muladd(::cv::v_load(w + i) * x, x, vector);
    }
    sum = ::cv::v_reduce_sum(vector);
#endif
    for (; i < n; ++i) {
        sum += static_cast<double>(w[i]) * r[i] * r[i];
    }
    return sum;
}

// Normalised cross-correlation from the sums Σa, Σb, Σa², Σb², Σab over `count` pairs; 0 when
// either side is flat.
double Ncc(const std::array<double, 5>& sum, double count) {
    const double ma = sum[0] / count, mb = sum[1] / count;
    const double va = sum[2] / count - ma * ma, vb = sum[3] / count - mb * mb;
    if (va < 1e-6 || vb < 1e-6) {
        return 0.0;
    }
    return (sum[4] / count - ma * mb) / std::sqrt(va * vb);
}

// The Cholesky factor L (H = L Lᵀ) of a symmetric positive definite 8×8 matrix of which the upper
// triangle is filled, to solve H x = b for one or several b.
class Cholesky {
public:
    bool Factor(const SparseTemplate::Hessian& h) {
        for (size_t i = 0; i < 8; ++i) {
            for (size_t j = 0; j <= i; ++j) {
                double sum = h[j][i];
                for (size_t k = 0; k < j; ++k) {
                    sum -= _l[i][k] * _l[j][k];
                }
                if (i == j) {
                    if (!(sum > 1e-12 * std::abs(h[i][i])) || !(sum > 0.0)) {
                        return false;
                    }
                    _l[i][i] = std::sqrt(sum);
                } else {
                    _l[i][j] = sum / _l[j][j];
                }
            }
        }
        return true;
    }
    // L y = b.
    void Forward(const std::array<double, 8>& b, std::array<double, 8>& y) const {
        for (size_t i = 0; i < 8; ++i) {
            double sum = b[i];
            for (size_t k = 0; k < i; ++k) {
                sum -= _l[i][k] * y[k];
            }
            y[i] = sum / _l[i][i];
        }
    }
    void Solve(const std::array<double, 8>& b, std::array<double, 8>& x) const {
        std::array<double, 8> y;
        Forward(b, y);
        for (size_t i = 8; i-- > 0;) {
            double sum = y[i];
            for (size_t k = i + 1; k < 8; ++k) {
                sum -= _l[k][i] * x[k];
            }
            x[i] = sum / _l[i][i];
        }
    }

private:
    double _l[8][8] = {};
};

// Solves H x = b for a symmetric positive definite H of which the upper triangle is filled.
bool SolveCholesky(const SparseTemplate::Hessian& h, const std::array<double, 8>& b,
                   std::array<double, 8>& x) {
    Cholesky cholesky;
    if (!cholesky.Factor(h)) {
        return false;
    }
    cholesky.Solve(b, x);
    return std::isfinite(x[0]) && std::isfinite(x[7]);
}

// The outlines as half-planes, to test points against quickly.
class Hidden {
public:
    explicit Hidden(const std::vector<SparseTemplate::Outline>& outlines) {
        for (const SparseTemplate::Outline& o : outlines) {
            // Orientation of the outline, so that inside is where every edge function agrees.
            double area = 0.0;
            for (size_t i = 0; i < 4; ++i) {
                const ::cv::Point2f& a = o[i];
                const ::cv::Point2f& b = o[(i + 1) % 4];
                area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            }
            const float sign = area >= 0.0 ? 1.0f : -1.0f;
            std::array<::cv::Vec3f, 4> edges;
            for (size_t i = 0; i < 4; ++i) {
                const ::cv::Point2f& a = o[i];
                const ::cv::Point2f& b = o[(i + 1) % 4];
                // (b - a) × (p - a) = nx·px + ny·py + c
                edges[i] = {sign * -(b.y - a.y), sign * (b.x - a.x),
                            sign * ((b.y - a.y) * a.x - (b.x - a.x) * a.y)};
            }
            _edges.push_back(edges);
            float minX = o[0].x, maxX = o[0].x, minY = o[0].y, maxY = o[0].y;
            for (const ::cv::Point2f& p : o) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            _boxes.push_back({minX, minY, maxX, maxY});
        }
    }
    bool Contains(float x, float y) const {
        for (size_t o = 0; o < _edges.size(); ++o) {
            const ::cv::Vec4f& box = _boxes[o];
            if (x < box[0] || y < box[1] || x > box[2] || y > box[3]) {
                continue;
            }
            const std::array<::cv::Vec3f, 4>& edges = _edges[o];
            bool inside = true;
            for (const ::cv::Vec3f& e : edges) {
                if (e[0] * x + e[1] * y + e[2] < 0.0f) {
                    inside = false;
                    break;
                }
            }
            if (inside) {
                return true;
            }
        }
        return false;
    }
    bool Empty() const { return _edges.empty(); }

private:
    std::vector<std::array<::cv::Vec3f, 4>> _edges;
    std::vector<::cv::Vec4f> _boxes;  // min x, min y, max x, max y
};

::cv::Point2d Apply(const ::cv::Matx33d& h, ::cv::Point2d p) {
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    return {(h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w,
            (h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w};
}

}  // namespace

SparseTemplate::SparseTemplate(const ::cv::Mat& image, double blur, int samples) {
    _centre = {image.cols * 0.5, image.rows * 0.5};
    _extent = std::max(1.0, 0.5 * std::max(image.cols, image.rows));
    for (size_t i = 0; i < 4; ++i) {
        const double x = (i == 1 || i == 2) ? image.cols : 0.0;
        const double y = i >= 2 ? image.rows : 0.0;
        _corners[i] = {(x - _centre.x) / _extent, (y - _centre.y) / _extent};
    }
    if (image.type() != CV_8UC1 || image.cols < 8 || image.rows < 8) {
        return;
    }

    // The picture as blurred as the frames it is to match, and its gradients (grey levels per
    // pixel).
    ::cv::Mat smooth;
    image.convertTo(smooth, CV_32F);
    _blur = std::max(0.0, blur);
    if (blur > 0.0) {
        ::cv::GaussianBlur(smooth, smooth, ::cv::Size(), blur, blur, ::cv::BORDER_REPLICATE);
        ::cv::Mat picture;
        smooth.convertTo(picture, CV_8U);
        _picture = std::make_shared<const ::cv::Mat>(std::move(picture));
    } else {
        _picture = std::make_shared<const ::cv::Mat>(image);
    }
    ::cv::Mat gx, gy;
    ::cv::Sobel(smooth, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    ::cv::Sobel(smooth, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    ::cv::Mat magnitude;
    ::cv::magnitude(gx, gy, magnitude);

    // Candidates: local maxima of the gradient magnitude (edge crests), away from the border.
    struct Candidate {
        float score;
        int x, y;
    };
    std::vector<Candidate> candidates;
    const int border = 2;
    for (int y = border; y < image.rows - border; ++y) {
        const float* above = magnitude.ptr<float>(y - 1);
        const float* row = magnitude.ptr<float>(y);
        const float* below = magnitude.ptr<float>(y + 1);
        for (int x = border; x < image.cols - border; ++x) {
            const float m = row[x];
            if (m < MIN_GRADIENT) {
                continue;
            }
            if (m < row[x - 1] || m < row[x + 1] || m < above[x - 1] || m < above[x] ||
                m < above[x + 1] || m < below[x - 1] || m < below[x] || m < below[x + 1]) {
                continue;
            }
            candidates.push_back({m, x, y});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    // Spread: first at most an even share per grid cell, strongest first, then the strongest of
    // the rest.
    const int wanted = std::max(0, samples);
    const int share = (wanted + GRID_X * GRID_Y - 1) / (GRID_X * GRID_Y);
    std::vector<int> perCell(GRID_X * GRID_Y, 0);
    std::vector<bool> taken(candidates.size(), false);
    std::vector<size_t> chosen;
    for (size_t i = 0; i < candidates.size() && static_cast<int>(chosen.size()) < wanted; ++i) {
        const int cx = std::min(GRID_X - 1, candidates[i].x * GRID_X / image.cols);
        const int cy = std::min(GRID_Y - 1, candidates[i].y * GRID_Y / image.rows);
        int& count = perCell[static_cast<size_t>(cy * GRID_X + cx)];
        if (count < share) {
            ++count;
            taken[i] = true;
            chosen.push_back(i);
        }
    }
    for (size_t i = 0; i < candidates.size() && static_cast<int>(chosen.size()) < wanted; ++i) {
        if (!taken[i]) {
            chosen.push_back(i);
        }
    }

    for (size_t i : chosen) {
        const Candidate& c = candidates[i];
        const float u = static_cast<float>((c.x - _centre.x) / _extent);
        const float v = static_cast<float>((c.y - _centre.y) / _extent);
        // Gradient in normalised units.
        const float gu = gx.at<float>(c.y, c.x) * static_cast<float>(_extent);
        const float gv = gy.at<float>(c.y, c.x) * static_cast<float>(_extent);
        const float radial = gu * u + gv * v;
        const float steepest[8] = {gu * u, gu * v, gu,          gv * u,
                                   gv * v, gv,     -u * radial, -v * radial};
        _u.push_back(u);
        _v.push_back(v);
        _value.push_back(smooth.at<float>(c.y, c.x));
        for (size_t p = 0; p < 8; ++p) {
            _steepest[p].push_back(steepest[p]);
        }
    }

    // Padding to whole vectors of four: samples that never count.
    _count = _value.size();
    while (_value.size() % 4 != 0) {
        _u.push_back(0.0f);
        _v.push_back(0.0f);
        _value.push_back(0.0f);
        for (std::vector<float>& column : _steepest) {
            column.push_back(0.0f);
        }
    }

    _rows.resize(_count * 8);
    for (size_t i = 0; i < _count; ++i) {
        for (size_t p = 0; p < 8; ++p) {
            _rows[i * 8 + p] = _steepest[p][i];
        }
    }
    _part.resize(_count);
    for (size_t i = 0; i < _count; ++i) {
        const Candidate& c = candidates[chosen[i]];
        const int px = std::min(PARTS - 1, c.x * PARTS / image.cols);
        const int py = std::min(PARTS - 1, c.y * PARTS / image.rows);
        _part[i] = static_cast<uint8_t>(py * PARTS + px);
    }

    // Σ J Jᵀ over all samples (upper triangle), the Hessian of a step in which every sample
    // counts fully.
    _hessian = {};
    for (size_t i = 0; i < _count; ++i) {
        for (size_t p = 0; p < 8; ++p) {
            for (size_t q = p; q < 8; ++q) {
                _hessian[p][q] += static_cast<double>(_steepest[p][i]) * _steepest[q][i];
            }
        }
    }

    // Check grid: about CHECK_POINTS pixels, evenly spaced.
    const int stride =
        std::max(1, static_cast<int>(std::lround(
                        std::sqrt(static_cast<double>(image.cols) * image.rows / CHECK_POINTS))));
    _checkStride = stride;
    _checkStart = stride / 2;
    _checkCols = (image.cols - _checkStart + stride - 1) / stride;
    _checkRows = (image.rows - _checkStart + stride - 1) / stride;
    _checkValues.reserve(static_cast<size_t>(_checkCols) * _checkRows);
    std::array<double, CELLS_X * CELLS_Y> cellSum{}, cellSquares{};
    std::array<int, CELLS_X * CELLS_Y> cellCount{};
    for (int row = 0; row < _checkRows; ++row) {
        for (int col = 0; col < _checkCols; ++col) {
            const float value =
                smooth.at<float>(_checkStart + row * stride, _checkStart + col * stride);
            const size_t cell = static_cast<size_t>((row * CELLS_Y / _checkRows) * CELLS_X +
                                                    col * CELLS_X / _checkCols);
            _checkValues.push_back(value);
            _checkCell.push_back(static_cast<uint8_t>(cell));
            cellSum[cell] += value;
            cellSquares[cell] += static_cast<double>(value) * value;
            ++cellCount[cell];
        }
    }
    _cellTextured.resize(cellSum.size());
    for (size_t cell = 0; cell < cellSum.size(); ++cell) {
        const double n = std::max(1, cellCount[cell]);
        const double mean = cellSum[cell] / n;
        _cellTextured[cell] =
            cellSquares[cell] / n - mean * mean >= MIN_CELL_DEVIATION * MIN_CELL_DEVIATION;
    }
}

SparseTemplate::Outcome SparseTemplate::Align(const ::cv::Mat& frame, ::cv::Matx33d& levelToFrame,
                                              int iterations, double settled,
                                              const std::vector<Outline>& hiddenOutlines,
                                              Workspace* work, const SampleRobustness& robust,
                                              FramePart* part) const {
    Outcome outcome;
    Workspace own;
    Workspace& last = work != nullptr ? *work : own;
    last.valid = false;
    last.row.assign(_count, 0.0f);
    const size_t n = _count;
    if (n < static_cast<size_t>(MIN_USED) || frame.type() != CV_8UC1 || frame.cols < 2 ||
        frame.rows < 2) {
        return outcome;
    }
    // Work in normalised template coordinates: G maps them to frame pixels.
    const ::cv::Matx33d denormalise(_extent, 0, _centre.x, 0, _extent, _centre.y, 0, 0, 1);
    ::cv::Matx33d g = levelToFrame * denormalise;

    // Scratch, padded like the sample arrays; samples out of view weigh 0.
    const size_t padded = _value.size();
    std::vector<float>& observed = last.observed;
    std::vector<float>& residual = last.residual;
    std::vector<float>& weight = last.weight;
    std::vector<float>& lastWeight = last.lastWeight;  // of each sample in the last step
    std::vector<float>& magnitude = last.magnitude;
    std::vector<float>& weightedResidual = last.weightedResidual;
    std::vector<uint8_t>& inside = last.inside;
    std::vector<uint32_t>& light = last.light;  // samples weighing less than 1
    std::array<std::vector<float>, 8>& compact = last.compact;
    std::array<std::vector<float>, 8>& scaled = last.scaled;
    observed.assign(n, 0.0f);
    residual.assign(padded, 0.0f);
    weight.assign(padded, 0.0f);
    lastWeight.assign(n, 1.0f);  // 1 at first
    magnitude.clear();
    magnitude.reserve(n);
    weightedResidual.assign(padded, 0.0f);
    inside.assign(n, 0);
    light.clear();
    light.reserve(n);
    const float maxX = static_cast<float>(frame.cols - 1) - 1e-3f;
    const float maxY = static_cast<float>(frame.rows - 1) - 1e-3f;
    const Hidden hidden(hiddenOutlines);
    const uint8_t clipped = static_cast<uint8_t>(std::clamp(robust.clippedLevel, 1, 255));
    // Each part's brightness (PARTS × PARTS of them), while a veil makes them differ.
    const bool parted = robust.veilLevel > 0.0 && _part.size() >= n;
    constexpr size_t PART_COUNT = static_cast<size_t>(PARTS * PARTS);
    std::array<double, PART_COUNT> partWeight{}, partResidual{}, partValue{};
    std::array<std::array<double, 8>, PART_COUNT> partRow{};
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Look the samples up in the frame.
        size_t used = 0;
        const ::cv::Matx33f gf(g);
        for (size_t i = 0; i < n; ++i) {
            inside[i] = 0;
            const float u = _u[i], v = _v[i];
            const float w = gf(2, 0) * u + gf(2, 1) * v + gf(2, 2);
            if (!(w > 1e-6f)) {
                continue;
            }
            const float inverse = 1.0f / w;
            const float x = (gf(0, 0) * u + gf(0, 1) * v + gf(0, 2)) * inverse;
            const float y = (gf(1, 0) * u + gf(1, 1) * v + gf(1, 2)) * inverse;
            if (!(x >= 0.0f && y >= 0.0f && x < maxX && y < maxY)) {
                continue;
            }
            if (!hidden.Empty() && hidden.Contains(x, y)) {
                continue;
            }
            if (part != nullptr) {
                // The look-up reads this pixel, the next and the two below them.
                const ::cv::Rect& made = part->made;
                const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
                if (x0 < made.x || y0 < made.y || x0 + 2 > made.x + made.width ||
                    y0 + 2 > made.y + made.height) {
                    part->Need({x0, y0, 2, 2});
                }
            }
            bool washedOut = false;
            observed[i] = robust.skipClipped ? Bilinear(frame, x, y, clipped, &washedOut)
                                             : Bilinear(frame, x, y);
            if (washedOut) {
                continue;
            }
            inside[i] = 1;
            last.row[i] = y;
            ++used;
        }
        outcome.used = static_cast<int>(used);
        if (used < static_cast<size_t>(MIN_USED)) {
            return outcome;
        }

        // Brightness and contrast: the spreads and means of frame and template grey values,
        // weighted as in the last step (all alike when none of those samples counted then).
        double sw = 0, st = 0, so = 0, stt = 0, sto = 0, soo = 0;
        bool lastWeighted = false;  // the sums are weighted as in the last step
        for (int pass = 0; pass < 2 && sw < 1e-3; ++pass) {
            lastWeighted = pass == 0;
            sw = st = so = stt = sto = soo = 0;
            for (size_t i = 0; i < n; ++i) {
                if (!inside[i]) {
                    continue;
                }
                const double w = pass == 0 ? lastWeight[i] : 1.0;
                const double t = _value[i], o = observed[i];
                sw += w;
                st += w * t;
                so += w * o;
                stt += w * t * t;
                sto += w * t * o;
                soo += w * o * o;
            }
        }
        const double meanT = st / sw, meanO = so / sw;
        const double varT = stt / sw - meanT * meanT;
        const double varO = soo / sw - meanO * meanO;
        const double covariance = sto / sw - meanT * meanO;
        if (!(varT > 1e-6) || !(covariance > 0.0)) {
            return outcome;  // no contrast, or inverted: not this picture
        }
        // The ratio of spreads rather than the regression slope: the slope shrinks with every
        // bit of misalignment or blur, and a too small gain makes the steps overshoot.
        const double gain = std::sqrt(std::max(0.0, varO / varT));
        if (!(gain > 0.05)) {
            return outcome;
        }
        const double offset = meanO - gain * meanT;

        // Residuals in template grey levels and robust (Huber) weights from their spread.
        const float inverseGain = static_cast<float>(1.0 / gain);
        const float off = static_cast<float>(offset);
        for (size_t i = 0; i < n; ++i) {
            residual[i] = inside[i] ? (observed[i] - off) * inverseGain - _value[i] : 0.0f;
        }
        // The veil's level squared, in the template's grey levels (the frame's are `gain` times
        // as large).
        const double veilSquared =
            robust.veilLevel * robust.veilLevel / (robust.veilInFrame ? gain * gain : 1.0);
        // The parts' brightnesses (below) differ by no more than the residuals spread, weighted
        // as in the last step (Σ w r² over Σ w = sw): where that is under the veil's level (a
        // hundredth to spare for the rounding of a sum in single precision), they cannot differ
        // by that much and need not be summed.
        double residualSquares = -1.0;  // Σ w r², weighted as in the last step, once asked for
        auto squares = [&] {
            if (residualSquares < 0.0) {
                residualSquares = WeightedSquares(lastWeight.data(), residual.data(), n);
            }
            return residualSquares;
        };
        const bool partsDiffer =
            parted && !(lastWeighted && sw > 1e-3 && squares() < 0.99 * veilSquared * sw);
        // Each part's sums weighted as in the last step.
        partWeight.fill(0.0);
        partResidual.fill(0.0);
        partValue.fill(0.0);
        for (size_t i = 0; i < n && partsDiffer; ++i) {
            if (inside[i]) {
                const double w = lastWeight[i];
                const size_t k = _part[i];
                partWeight[k] += w;
                partResidual[k] += w * residual[i];
                partValue[k] += w * _value[i];
            }
        }
        bool veiled = false;
        if (partsDiffer) {
            // Each part's own brightness and its mean grey value, from those sums.
            // How far the parts' brightnesses differ, less what a contrast a little off makes of
            // them (the parts of a brighter picture look brighter too).
            double mean = 0.0, meanValue = 0.0, weights = 0.0;
            for (size_t k = 0; k < PART_COUNT; ++k) {
                mean += partResidual[k];
                meanValue += partValue[k];
                weights += partWeight[k];
            }
            mean /= std::max(1e-6, weights);
            meanValue /= std::max(1e-6, weights);
            double moment = 0.0, spread = 0.0;
            for (size_t k = 0; k < PART_COUNT; ++k) {
                if (partWeight[k] > 1e-6) {
                    const double t = partValue[k] / partWeight[k] - meanValue;
                    const double m = partResidual[k] / partWeight[k] - mean;
                    moment += partWeight[k] * t * m;
                    spread += partWeight[k] * t * t;
                }
            }
            const double contrast = spread > 1e-6 ? moment / spread : 0.0;
            double differ = 0.0;
            for (size_t k = 0; k < PART_COUNT; ++k) {
                if (partWeight[k] > 1e-6) {
                    const double t = partValue[k] / partWeight[k] - meanValue;
                    const double m = partResidual[k] / partWeight[k] - mean - contrast * t;
                    differ += partWeight[k] * m * m;
                }
            }
            veiled = differ >= veilSquared * weights;
            if (veiled && robust.veilInFrame &&
                differ < robust.veilLevel * robust.veilLevel * weights) {
                // Found in the frame's levels only: it must stand out of the residuals too.
                veiled = differ >= robust.veilShare * robust.veilShare * squares();
            }
            for (size_t i = 0; i < n && veiled; ++i) {
                const double w = partWeight[_part[i]];
                if (inside[i] && w > 1e-6) {
                    residual[i] -= static_cast<float>(partResidual[_part[i]] / w);
                }
            }
        }
        magnitude.clear();
        for (size_t i = 0; i < n; ++i) {
            if (inside[i]) {
                magnitude.push_back(std::abs(residual[i]));
            }
        }
        const double sigma =
            std::max(MIN_SIGMA, 1.4826 * KthSmallest(magnitude, magnitude.size() / 2));
        const float limit = static_cast<float>(HUBER * sigma);
        for (size_t i = 0; i < n; ++i) {
            const float a = std::abs(residual[i]);
            weight[i] = !inside[i] ? 0.0f : (a <= limit ? 1.0f : limit / a);
            lastWeight[i] = weight[i];
            weightedResidual[i] = weight[i] * residual[i];
        }

        // Gauss-Newton normal equations of the inverse-compositional step,
        // H = Σ w J Jᵀ and b = Σ w J r over the samples in view. H is the precomputed Σ J Jᵀ of
        // all samples less the share of those that weigh less than 1 (usually a few), or, when
        // those are the majority, summed directly.
        Hessian h;
        std::array<double, 8> b{};
        for (size_t p = 0; p < 8; ++p) {
            b[p] = Dot(_steepest[p].data(), weightedResidual.data(), padded);
        }
        light.clear();
        for (size_t i = 0; i < n; ++i) {
            if (weight[i] < 1.0f) {
                light.push_back(static_cast<uint32_t>(i));
            }
        }
        const bool direct = light.size() * 2 > n;
        if (direct) {
            h = {};
            light.resize(n);
            std::iota(light.begin(), light.end(), 0u);
        } else {
            h = _hessian;
        }
        // The rows of those samples side by side (padded with zeros to whole vectors), and the
        // same scaled by what their weight adds (direct) or takes away.
        const size_t m = (light.size() + 3) / 4 * 4;
        for (size_t p = 0; p < 8; ++p) {
            compact[p].assign(m, 0.0f);
            scaled[p].assign(m, 0.0f);
            const float* j = _steepest[p].data();
            for (size_t k = 0; k < light.size(); ++k) {
                const size_t i = light[k];
                compact[p][k] = j[i];
                scaled[p][k] = (direct ? weight[i] : weight[i] - 1.0f) * j[i];
            }
        }
        for (size_t p = 0; p < 8; ++p) {
            for (size_t q = p; q < 8; ++q) {
                h[p][q] += Dot(scaled[p].data(), compact[q].data(), m);
            }
        }
        last.energy = Dot(weightedResidual.data(), residual.data(), padded);
        if (veiled) {
            // The parts' brightnesses solved along with the step and taken out of it (the Schur
            // complement): per part, its weighted mean row and residual.
            partWeight.fill(0.0);
            partResidual.fill(0.0);
            for (std::array<double, 8>& row : partRow) {
                row.fill(0.0);
            }
            for (size_t i = 0; i < n; ++i) {
                const float w = weight[i];
                if (!(w > 0.0f)) {
                    continue;
                }
                const size_t k = _part[i];
                partWeight[k] += w;
                partResidual[k] += weightedResidual[i];
                for (size_t p = 0; p < 8; ++p) {
                    partRow[k][p] += w * _steepest[p][i];
                }
            }
            for (size_t k = 0; k < PART_COUNT; ++k) {
                if (!(partWeight[k] > 1e-6)) {
                    continue;
                }
                const double inverse = 1.0 / partWeight[k];
                for (size_t p = 0; p < 8; ++p) {
                    b[p] -= partRow[k][p] * partResidual[k] * inverse;
                    for (size_t q = p; q < 8; ++q) {
                        h[p][q] -= partRow[k][p] * partRow[k][q] * inverse;
                    }
                }
                last.energy -= partResidual[k] * partResidual[k] * inverse;
            }
            // What FindTear looks at: rows and residuals of each part's own brightness.
            last.partRow.resize(PART_COUNT);
            for (size_t k = 0; k < PART_COUNT; ++k) {
                const double inverse = partWeight[k] > 1e-6 ? 1.0 / partWeight[k] : 0.0;
                for (size_t p = 0; p < 8; ++p) {
                    last.partRow[k][p] = static_cast<float>(partRow[k][p] * inverse);
                }
                partResidual[k] *= inverse;
            }
            for (size_t i = 0; i < n; ++i) {
                if (weight[i] > 0.0f) {
                    residual[i] -= static_cast<float>(partResidual[_part[i]]);
                }
            }
        } else {
            last.partRow.clear();
        }
        last.hessian = h;
        last.gradient = b;
        last.used = used;
        last.valid = true;
        std::array<double, 8> step;
        if (!SolveCholesky(h, b, step)) {
            return outcome;
        }
        // Damped: where the frame is sharper than the template (or aliased), full steps overshoot
        // and the corners swing back and forth instead of settling.
        for (double& value : step) {
            value *= STEP_DAMPING;
        }
        const ::cv::Matx33d increment(1 + step[0], step[1], step[2], step[3], 1 + step[4], step[5],
                                      step[6], step[7], 1);
        const ::cv::Matx33d next = g * increment.inv();
        double moved = 0.0;
        for (const ::cv::Point2d& corner : _corners) {
            const ::cv::Point2d d = Apply(next, corner) - Apply(g, corner);
            moved = std::max(moved, std::hypot(d.x, d.y));
        }
        if (!std::isfinite(moved)) {
            return outcome;
        }
        g = next;
        outcome.iterations = iteration + 1;
        outcome.correction = moved;
        if (moved < settled) {
            break;
        }
    }
    const ::cv::Matx33d normalise(1.0 / _extent, 0, -_centre.x / _extent, 0, 1.0 / _extent,
                                  -_centre.y / _extent, 0, 0, 1);
    levelToFrame = g * normalise;
    outcome.ok = true;
    return outcome;
}

SparseTemplate::Correlation SparseTemplate::Correlate(
    const ::cv::Mat& frame, const ::cv::Matx33d& h,
    const std::vector<Outline>& hiddenOutlines) const {
    Correlation correlation;
    if (_checkValues.empty() || frame.type() != CV_8UC1 || frame.cols < 2 || frame.rows < 2) {
        return correlation;
    }
    const float maxX = static_cast<float>(frame.cols - 1) - 1e-3f;
    const float maxY = static_cast<float>(frame.rows - 1) - 1e-3f;
    const Hidden hidden(hiddenOutlines);
    // Sums per cell: template, frame, their squares and products, and the number of points.
    constexpr size_t CELLS = CELLS_X * CELLS_Y;
    std::array<std::array<double, 5>, CELLS> sums{};
    std::array<int, CELLS> counts{}, totals{};
    const double step = _checkStride;
    for (int row = 0; row < _checkRows; ++row) {
        // Along a row of the grid the projection's numerators and denominator change linearly.
        const double ty = _checkStart + row * step, tx = _checkStart;
        double px = h(0, 0) * tx + h(0, 1) * ty + h(0, 2);
        double py = h(1, 0) * tx + h(1, 1) * ty + h(1, 2);
        double pw = h(2, 0) * tx + h(2, 1) * ty + h(2, 2);
        const double dx = h(0, 0) * step, dy = h(1, 0) * step, dw = h(2, 0) * step;
        const size_t first = static_cast<size_t>(row) * static_cast<size_t>(_checkCols);
        for (int col = 0; col < _checkCols; ++col, px += dx, py += dy, pw += dw) {
            const size_t cell = _checkCell[first + static_cast<size_t>(col)];
            ++totals[cell];
            if (!(pw > 1e-9)) {
                continue;
            }
            const double inverse = 1.0 / pw;
            const float x = static_cast<float>(px * inverse);
            const float y = static_cast<float>(py * inverse);
            if (!(x >= 0.0f && y >= 0.0f && x < maxX && y < maxY)) {
                continue;
            }
            if (!hidden.Empty() && hidden.Contains(x, y)) {
                continue;
            }
            const double a = _checkValues[first + static_cast<size_t>(col)];
            const double b = Bilinear(frame, x, y);
            std::array<double, 5>& sum = sums[cell];
            sum[0] += a;
            sum[1] += b;
            sum[2] += a * a;
            sum[3] += b * b;
            sum[4] += a * b;
            ++counts[cell];
        }
    }
    std::array<double, 5> all{};
    int count = 0, textured = 0, agreeing = 0;
    for (size_t cell = 0; cell < CELLS; ++cell) {
        for (size_t k = 0; k < 5; ++k) {
            all[k] += sums[cell][k];
        }
        count += counts[cell];
        // A cell counts when it is textured and mostly in view.
        if (_cellTextured[cell] && counts[cell] * 2 >= totals[cell] && counts[cell] >= 8) {
            ++textured;
            agreeing += Ncc(sums[cell], counts[cell]) >= MIN_CELL_CORRELATION;
        }
    }
    if (static_cast<size_t>(count) * 4 < _checkValues.size()) {
        return correlation;
    }
    correlation.whole = Ncc(all, count);
    correlation.agreeing = textured > 0 ? static_cast<double>(agreeing) / textured : 0.0;
    return correlation;
}

std::array<::cv::Point2d, 4> SparseTemplate::CornerPixels() const {
    std::array<::cv::Point2d, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        corners[i] = _corners[i] * _extent + _centre;
    }
    return corners;
}

// [SECTION] motion blur

namespace {

// Bilinear look-up clamped to the picture (a path may leave it).
inline float BilinearClamped(const ::cv::Mat& image, float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(image.cols) - 1.001f);
    y = std::clamp(y, 0.0f, static_cast<float>(image.rows) - 1.001f);
    return Bilinear(image, x, y);
}

// Mean of the picture along p - d/2 … p + d/2 at `points` points. `Clamp`: false when the whole
// path is known to lie in the picture (the clamp would change nothing).
template <bool Clamp = true>
inline float PathMean(const ::cv::Mat& picture, float px, float py, float dx, float dy,
                      int points) {
    float sum = 0.0f;
    const float step = 1.0f / static_cast<float>(points - 1);
    for (int j = 0; j < points; ++j) {
        const float t = static_cast<float>(j) * step - 0.5f;
        sum += Clamp ? BilinearClamped(picture, px + t * dx, py + t * dy)
                     : Bilinear(picture, px + t * dx, py + t * dy);
    }
    return sum / static_cast<float>(points);
}

inline int PathPoints(float length) {
    return std::clamp(static_cast<int>(std::ceil(length / PATH_SPACING)) + 1, 2, MAX_PATH_POINTS);
}

}  // namespace

bool SparseTemplate::Path(size_t i, const ::cv::Matx33f& sweep, float& px, float& py, float& dx,
                          float& dy) const {
    const float extent = static_cast<float>(_extent);
    px = _u[i] * extent + static_cast<float>(_centre.x);
    py = _v[i] * extent + static_cast<float>(_centre.y);
    const float w = sweep(2, 0) * px + sweep(2, 1) * py + sweep(2, 2);
    dx = (sweep(0, 0) * px + sweep(0, 1) * py + sweep(0, 2)) / w - px;
    dy = (sweep(1, 0) * px + sweep(1, 1) * py + sweep(1, 2)) / w - py;
    // Within the picture, with a pixel and the template's blur to spare at either end: beyond
    // it lies what the card lies on, which the picture does not show.
    const float spare = 1.0f + 2.0f * static_cast<float>(_blur);
    const float reachX = 0.5f * std::abs(dx) + spare, reachY = 0.5f * std::abs(dy) + spare;
    return _picture && px - reachX >= 0.0f && py - reachY >= 0.0f &&
           px + reachX <= static_cast<float>(_picture->cols - 1) &&
           py + reachY <= static_cast<float>(_picture->rows - 1);
}

void SparseTemplate::SweptValues(const ::cv::Matx33d& sweep, const ::cv::Matx33d& reach,
                                 std::vector<float>& values, size_t step) const {
    values.assign(_value.size(), std::numeric_limits<float>::quiet_NaN());
    const ::cv::Matx33f m(sweep), bounds(reach);
    for (size_t i = 0; i < _count; i += std::max<size_t>(1, step)) {
        float px, py, dx, dy;
        // Path keeps the whole path a pixel or more inside the picture: no clamp needed.
        if (Path(i, bounds, px, py, dx, dy) && Path(i, m, px, py, dx, dy)) {
            values[i] = PathMean<false>(*_picture, px, py, dx, dy, PathPoints(std::hypot(dx, dy)));
        }
    }
}

void SparseTemplate::Swept(const ::cv::Matx33d& sweep, SparseTemplate& out) const {
    out._extent = _extent;
    out._centre = _centre;
    out._corners = _corners;
    out._blur = _blur;
    out._picture.reset();
    out._checkValues.clear();
    out._checkCell.clear();
    out._cellTextured.clear();
    out._checkCols = out._checkRows = 0;
    out._u.clear();
    out._v.clear();
    out._value.clear();
    out._rows.clear();
    out._part.clear();
    for (std::vector<float>& column : out._steepest) {
        column.clear();
    }
    const ::cv::Matx33f m(sweep);
    const float extent = static_cast<float>(_extent);
    // Path leaves 1 + 2 · blur pixels to spare around each path: at a blur of half a pixel or
    // more, the paths a pixel to either side stay inside the picture too, and need no clamp.
    const bool unclamped = _blur >= 0.5;
    for (size_t i = 0; i < _count; ++i) {
        float px, py, dx, dy;
        if (!Path(i, m, px, py, dx, dy)) {
            continue;  // its path leaves the picture
        }
        const ::cv::Mat& picture = *_picture;
        const float length = std::hypot(dx, dy);
        const int points = PathPoints(length);
        // Directions along the path and across it (any pair when it has no length).
        const float ax = length > 1e-3f ? dx / length : 1.0f;
        const float ay = length > 1e-3f ? dy / length : 0.0f;
        auto mean = [&](float x, float y) {
            return unclamped ? PathMean<false>(picture, x, y, dx, dy, points)
                             : PathMean(picture, x, y, dx, dy, points);
        };
        auto look = [&](float x, float y) {
            return unclamped ? Bilinear(picture, x, y) : BilinearClamped(picture, x, y);
        };
        const float value = mean(px, py);
        // Across the path: the mean of the paths one pixel to either side. Along it: the path's
        // mean changes by the picture's difference between its ends over its length (exact for
        // a path blur), or, for a short path, like across.
        const float across = 0.5f * (mean(px - ay, py + ax) - mean(px + ay, py - ax));
        float along;
        if (length >= 2.0f) {
            along = (look(px + 0.5f * dx, py + 0.5f * dy) - look(px - 0.5f * dx, py - 0.5f * dy)) /
                    length;
        } else {
            along = 0.5f * (mean(px + ax, py + ay) - mean(px - ax, py - ay));
        }
        // The across direction is (-ay, ax); gradient in normalised units.
        const float gu = (along * ax - across * ay) * extent;
        const float gv = (along * ay + across * ax) * extent;
        const float u = _u[i], v = _v[i];
        const float radial = gu * u + gv * v;
        const float steepest[8] = {gu * u, gu * v, gu,          gv * u,
                                   gv * v, gv,     -u * radial, -v * radial};
        out._u.push_back(u);
        out._v.push_back(v);
        out._value.push_back(value);
        out._part.push_back(_part[i]);
        for (size_t p = 0; p < 8; ++p) {
            out._steepest[p].push_back(steepest[p]);
            out._rows.push_back(steepest[p]);
        }
    }
    out._count = out._value.size();
    while (out._value.size() % 4 != 0) {
        out._u.push_back(0.0f);
        out._v.push_back(0.0f);
        out._value.push_back(0.0f);
        for (std::vector<float>& column : out._steepest) {
            column.push_back(0.0f);
        }
    }
    out._hessian = {};
    for (size_t p = 0; p < 8; ++p) {
        for (size_t q = p; q < 8; ++q) {
            out._hessian[p][q] =
                Dot(out._steepest[p].data(), out._steepest[q].data(), out._value.size());
        }
    }
}

double SparseTemplate::SampleCorrelation(const ::cv::Mat& frame, const ::cv::Matx33d& levelToFrame,
                                         const std::vector<float>* values,
                                         const std::vector<Outline>& hiddenOutlines,
                                         size_t step) const {
    if (_count == 0 || frame.type() != CV_8UC1 || frame.cols < 2 || frame.rows < 2) {
        return 0.0;
    }
    const std::vector<float>& a = values != nullptr ? *values : _value;
    const ::cv::Matx33d denormalise(_extent, 0, _centre.x, 0, _extent, _centre.y, 0, 0, 1);
    const ::cv::Matx33f g(levelToFrame * denormalise);
    const float maxX = static_cast<float>(frame.cols - 1) - 1e-3f;
    const float maxY = static_cast<float>(frame.rows - 1) - 1e-3f;
    const Hidden hidden(hiddenOutlines);
    std::array<double, 5> sum{};
    int count = 0;
    for (size_t i = 0; i < _count; i += std::max<size_t>(1, step)) {
        const float u = _u[i], v = _v[i];
        const float w = g(2, 0) * u + g(2, 1) * v + g(2, 2);
        if (!(w > 1e-6f)) {
            continue;
        }
        const float x = (g(0, 0) * u + g(0, 1) * v + g(0, 2)) / w;
        const float y = (g(1, 0) * u + g(1, 1) * v + g(1, 2)) / w;
        if (!(x >= 0.0f && y >= 0.0f && x < maxX && y < maxY) ||
            (!hidden.Empty() && hidden.Contains(x, y))) {
            continue;
        }
        const double t = a[i];
        if (!(t == t)) {
            continue;  // no value (a path that leaves the picture)
        }
        const double o = Bilinear(frame, x, y);
        sum[0] += t;
        sum[1] += o;
        sum[2] += t * t;
        sum[3] += o * o;
        sum[4] += t * o;
        ++count;
    }
    return count < MIN_USED ? 0.0 : Ncc(sum, count);
}

// [SECTION] torn frames

SparseTemplate::Tear SparseTemplate::FindTear(const Workspace& last,
                                              const ::cv::Matx33d& levelToFrame) const {
    Tear tear;
    const size_t n = _count;
    if (!last.valid || last.residual.size() < n || last.weight.size() < n || last.row.size() < n) {
        return tear;
    }
    const size_t seen = last.used;
    const double energy = last.energy;
    if (seen < static_cast<size_t>(2 * MIN_USED) || !(energy > 0.0)) {
        return tear;
    }
    // The bands span the card's rows in the frame.
    const ::cv::Matx33d denormalise(_extent, 0, _centre.x, 0, _extent, _centre.y, 0, 0, 1);
    const ::cv::Matx33d g = levelToFrame * denormalise;
    float top = 0.0f, bottom = 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        const float y = static_cast<float>(Apply(g, _corners[i]).y);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    // With A = L Lᵀ, the split's terms Cᵀ A⁻¹ C and Cᵀ A⁻¹ b are (L⁻¹ C)ᵀ (L⁻¹ C) and
    // (L⁻¹ C)ᵀ (L⁻¹ b), and L⁻¹ C sums over the bands like C.
    Cholesky cholesky;
    if (!cholesky.Factor(last.hessian)) {
        return tear;
    }
    std::array<double, 8> z;
    cholesky.Forward(last.gradient, z);

    // Per band of rows, the columns of a shift of the samples in it (those of the translation):
    // against the homography's parameters (C, kept as L⁻¹ C), against itself (D) and against
    // the residual (e).
    struct Band {
        std::array<std::array<double, 8>, 2> c{};
        ::cv::Matx22d d = ::cv::Matx22d::zeros();
        ::cv::Vec2d e{0.0, 0.0};
        size_t samples = 0;
    };
    std::array<Band, TEAR_BANDS> bands;
    const float bandHeight = std::max(1e-3f, (bottom - top) / TEAR_BANDS);
    const float perBand = 1.0f / bandHeight;
    // Each band's sums in single precision (a band holds a few dozen samples at most).
    struct Sums {
        alignas(16) float cx[8] = {};
        alignas(16) float cy[8] = {};
        float ex = 0.0f, ey = 0.0f;
    };
    std::array<Sums, TEAR_BANDS> sums{};
    for (size_t i = 0; i < n; ++i) {
        const float w = last.weight[i];
        if (!(w > 0.0f)) {
            continue;
        }
        const float y = last.row[i];
        const size_t k = static_cast<size_t>(
            std::clamp(static_cast<int>((y - top) * perBand), 0, TEAR_BANDS - 1));
        Band& band = bands[k];
        Sums& sum = sums[k];
        const float* rowOf = &_rows[i * 8];
        const float tx = w * rowOf[2], ty = w * rowOf[5];
        alignas(16) float own[8];
        if (!last.partRow.empty()) {
            // Of its part's own brightness: the row less its part's mean.
            const std::array<float, 8>& mean = last.partRow[_part[i]];
            for (size_t p = 0; p < 8; ++p) {
                own[p] = rowOf[p] - mean[p];
            }
            rowOf = own;
        }
#if CV_SIMD128
        const ::cv::v_float32x4 low = ::cv::v_load(rowOf), high = ::cv::v_load(rowOf + 4);
        const ::cv::v_float32x4 vx = ::cv::v_setall_f32(tx), vy = ::cv::v_setall_f32(ty);
        ::cv::v_store_aligned(sum.cx, ::cv::v_muladd(low, vx, ::cv::v_load_aligned(sum.cx)));
        ::cv::v_store_aligned(sum.cx + 4,
                              ::cv::v_muladd(high, vx, ::cv::v_load_aligned(sum.cx + 4)));
        ::cv::v_store_aligned(sum.cy, ::cv::v_muladd(low, vy, ::cv::v_load_aligned(sum.cy)));
        ::cv::v_store_aligned(sum.cy + 4,
                              ::cv::v_muladd(high, vy, ::cv::v_load_aligned(sum.cy + 4)));
#else
        for (size_t p = 0; p < 8; ++p) {
            sum.cx[p] += rowOf[p] * tx;
            sum.cy[p] += rowOf[p] * ty;
        }
#endif
        sum.ex += tx * last.residual[i];
        sum.ey += ty * last.residual[i];
        ++band.samples;
    }
    for (size_t k = 0; k < bands.size(); ++k) {
        for (size_t p = 0; p < 8; ++p) {
            bands[k].c[0][p] = sums[k].cx[p];
            bands[k].c[1][p] = sums[k].cy[p];
        }
        bands[k].e = {sums[k].ex, sums[k].ey};
    }
    for (Band& band : bands) {
        // The shift's columns are among the homography's: D is part of C.
        band.d = {band.c[0][2], band.c[1][2], band.c[0][5], band.c[1][5]};
        for (std::array<double, 8>& column : band.c) {
            std::array<double, 8> solved;
            cholesky.Forward(column, solved);
            column = solved;
        }
    }

    // Each split between bands: what a shift of the part above adds to the homography (the
    // Schur complement of A), kept where it explains most.
    const size_t least = seen / TEAR_LEAST_SHARE;
    Band above;
    double best = 0.0;
    ::cv::Vec2d bestShift(0.0, 0.0);
    for (size_t k = 0; k + 1 < bands.size(); ++k) {
        if (bands[k].samples == 0) {
            continue;
        }
        for (size_t column = 0; column < 2; ++column) {
            for (size_t p = 0; p < 8; ++p) {
                above.c[column][p] += bands[k].c[column][p];
            }
        }
        above.d += bands[k].d;
        above.e += bands[k].e;
        above.samples += bands[k].samples;
        if (above.samples < least || seen - above.samples < least) {
            continue;
        }
        ::cv::Matx22d schur = above.d;
        ::cv::Vec2d f = above.e;
        for (size_t p = 0; p < 8; ++p) {
            schur(0, 0) -= above.c[0][p] * above.c[0][p];
            schur(0, 1) -= above.c[0][p] * above.c[1][p];
            schur(1, 1) -= above.c[1][p] * above.c[1][p];
            f[0] -= above.c[0][p] * z[p];
            f[1] -= above.c[1][p] * z[p];
        }
        schur(1, 0) = schur(0, 1);
        const double det = schur(0, 0) * schur(1, 1) - schur(0, 1) * schur(1, 0);
        // Only a shift that the homography cannot nearly make by itself says anything.
        if (!(det > 0.05 * schur(0, 0) * schur(1, 1)) || !(schur(0, 0) > 0.02 * above.d(0, 0)) ||
            !(schur(1, 1) > 0.02 * above.d(1, 1))) {
            continue;
        }
        const ::cv::Vec2d shift((schur(1, 1) * f[0] - schur(0, 1) * f[1]) / det,
                                (schur(0, 0) * f[1] - schur(1, 0) * f[0]) / det);
        const double explained = shift.dot(f);
        if (explained > best) {
            best = explained;
            bestShift = shift;
            tear.row = top + static_cast<double>(k + 1) * bandHeight;
            tear.above = static_cast<double>(above.samples) / static_cast<double>(seen);
        }
    }
    if (!(best > 0.0)) {
        return tear;
    }
    // Normalised template units to frame pixels at the template's centre.
    const double w0 = g(2, 2);
    const double j00 = (g(0, 0) - g(2, 0) * g(0, 2) / w0) / w0;
    const double j01 = (g(0, 1) - g(2, 1) * g(0, 2) / w0) / w0;
    const double j10 = (g(1, 0) - g(2, 0) * g(1, 2) / w0) / w0;
    const double j11 = (g(1, 1) - g(2, 1) * g(1, 2) / w0) / w0;
    tear.found = true;
    tear.shift = std::hypot(j00 * bestShift[0] + j01 * bestShift[1],
                            j10 * bestShift[0] + j11 * bestShift[1]);
    tear.gain = best / energy;
    return tear;
}

}  // namespace tracking::cv
