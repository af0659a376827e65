/*
 * Measures where a flat card lies in each frame of a video and keeps the result as a reference.
 * ReadFrames supplies grey frames and FindOutline the card's corners in one of them; Make then
 * averages frames into a straightened picture of the card and aligns that picture with each frame
 * in turn. Homographies carry the data: a Quad and a card size become a matrix, the alignment
 * refines it, and Corners turns it back into a Quad. Write and Read move a Reference through a
 * text file, and the remaining functions derive motion, frame choices and pictures from it.
 */
#include "RealVideo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <opencv2/videoio.hpp>

namespace real_video {

namespace {

// Frames whose mean makes the second pass's picture.
constexpr size_t SHARPEST = 8;
// Rows of a band checked on its own for tearing.
constexpr int BAND = 16;

::cv::Matx33d CardToFrame(const Quad& corners, ::cv::Size card) {
    // The order fixes what a Quad means here: top left, top right, bottom right, bottom left of
    // the card. A Quad in another order gives a turned or mirrored card.
    const std::vector<::cv::Point2f> from = {
        {0, 0},
        {static_cast<float>(card.width), 0},
        {static_cast<float>(card.width), static_cast<float>(card.height)},
        {0, static_cast<float>(card.height)}};
    const std::vector<::cv::Point2f> to(corners.begin(), corners.end());
    return ::cv::Matx33d(::cv::getPerspectiveTransform(from, to));
}

::cv::Matx33d Shift(double dx, double dy) {
    return {1, 0, dx, 0, 1, dy, 0, 0, 1};
}

// Pixel centres as INTER_AREA resizing places them: x' = (x + 0.5) s - 0.5.
::cv::Matx33d Scaled(double s) {
    // With s = 0.5, pixels 0 and 1 go to -0.25 and 0.25, so their mean lands on pixel 0 of the
    // small picture. A plain multiplication by s would be off by a quarter of a small pixel.
    return {s, 0, 0.5 * s - 0.5, 0, s, 0.5 * s - 0.5, 0, 0, 1};
}

// The way back from CardToFrame: the card's four corners go through the homography, and dividing
// by the third coordinate gives frame pixels.
Quad Corners(const ::cv::Matx33d& cardToFrame, ::cv::Size card) {
    Quad out;
    const ::cv::Point2d points[4] = {{0, 0},
                                     {double(card.width), 0},
                                     {double(card.width), double(card.height)},
                                     {0, double(card.height)}};
    for (size_t i = 0; i < 4; ++i) {
        const ::cv::Vec3d p = cardToFrame * ::cv::Vec3d(points[i].x, points[i].y, 1.0);
        out[i] = {static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2])};
    }
    return out;
}

// ECC of the picture (template) on the frame, coarse to fine (quarter, half, full size);
// `picToFrame` is the start and the result. Returns the full-size correlation (-1: failed).
double Align(const ::cv::Mat& picture, const ::cv::Mat& frame, const ::cv::Mat& frameMask,
             ::cv::Matx33d& picToFrame) {
    ::cv::Matx33d h = picToFrame;
    // Holds the correlation of the latest level, so what is returned after the loop is that of
    // level 0.
    double rho = -1.0;
    // Levels 2, 1 and 0 give scales of 0.25, 0.5 and 1. A displacement of 8 pixels is only 2 at
    // the coarsest level, which lets the search start further from the solution.
    for (int level = 2; level >= 0; --level) {
        const double s = std::ldexp(1.0, -level);
        ::cv::Mat pic = picture, img = frame, mask = frameMask;
        if (level > 0) {
            ::cv::resize(picture, pic, ::cv::Size(), s, s, ::cv::INTER_AREA);
            ::cv::resize(frame, img, ::cv::Size(), s, s, ::cv::INTER_AREA);
            // Nearest-neighbour sampling keeps the mask at its two values. An empty mask stays
            // empty, and then the whole frame counts.
            if (!frameMask.empty()) {
                ::cv::resize(frameMask, mask, img.size(), 0, 0, ::cv::INTER_NEAREST);
            }
        }
        // The homography works on full-size pixels, so for small images it is wrapped: up to full
        // size, through h, and down again. Dividing by the last element then sets the free scale
        // of the homography so that this element is 1.
        const ::cv::Matx33d scaled = Scaled(s) * h * Scaled(s).inv();
        ::cv::Mat warp(scaled * (1.0 / scaled(2, 2)));
        // findTransformECC takes its warp matrix only in single precision; the result goes back to
        // double below.
        warp.convertTo(warp, CV_32F);
        try {
            rho = ::cv::findTransformECC(
                pic, img, warp, ::cv::MOTION_HOMOGRAPHY,
                ::cv::TermCriteria(::cv::TermCriteria::COUNT | ::cv::TermCriteria::EPS,
                                   level == 0 ? 300 : 100, level == 0 ? 1e-7 : 1e-5),
                mask, level == 0 ? 3 : 5);
        } catch (const ::cv::Exception&) {
            // OpenCV throws when the iteration does not converge. The caller's matrix is still
            // untouched then, because the work is done on the copy h.
            return -1.0;
        }
        ::cv::Matx33d found;
        ::cv::Mat(warp).convertTo(::cv::Mat(3, 3, CV_64F, found.val), CV_64F);
        // Undoes the wrapping, so that the next, finer level again starts from a full-size
        // homography.
        h = Scaled(s).inv() * found * Scaled(s);
    }
    picToFrame = h;
    return rho;
}

// Rows of the frame in bands that were not taken with the rest (a torn frame: a band shifted
// sideways): each band of rows is compared with the picture under `picToFrame` at sideways shifts
// of up to 10 pixels; where the best shift jumps from one band to the next, the frame is torn, and
// only the longest stretch of bands without a jump is kept.
::cv::Mat TornRows(const ::cv::Mat& picture, const ::cv::Mat& frame,
                   const ::cv::Matx33d& picToFrame, int& maskedRows) {
    ::cv::Mat warped, valid;
    ::cv::warpPerspective(picture, warped, picToFrame, frame.size(), ::cv::INTER_LINEAR,
                          ::cv::BORDER_CONSTANT);
    ::cv::warpPerspective(::cv::Mat(picture.size(), CV_8UC1, ::cv::Scalar(255)), valid, picToFrame,
                          frame.size(), ::cv::INTER_NEAREST, ::cv::BORDER_CONSTANT);
    ::cv::Mat mask(frame.size(), CV_8UC1, ::cv::Scalar(255));
    // Zero tells the caller that no tear was found, and the mask returned with it is then all 255.
    maskedRows = 0;
    constexpr int SHIFT = 10;
    struct Band {
        int y, rows, shift;
    };
    std::vector<Band> bands;
    for (int y = 0; y < frame.rows; y += BAND) {
        // The last band is shorter when the height is no multiple of 16: 1,000 rows leave one of
        // 8.
        const int rows = std::min(BAND, frame.rows - y);
        std::array<double, 2 * SHIFT + 1> correlation{};
        bool textured = true;
        // The normalised correlation of the band is computed for the 21 shifts from -10 to 10,
        // each over the pixels where the card covers both compared places.
        for (int s = -SHIFT; s <= SHIFT && textured; ++s) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
            for (int r = y; r < y + rows; ++r) {
                const uint8_t* a = warped.ptr<uint8_t>(r);
                const uint8_t* b = frame.ptr<uint8_t>(r);
                const uint8_t* m = valid.ptr<uint8_t>(r);
                // Leaving 10 columns free on either side keeps x + s inside the row for the
                // largest shift.
                for (int x = SHIFT; x < frame.cols - SHIFT; ++x) {
                    if (m[x] && m[x + s]) {
                        const double va = a[x], vb = b[x + s];
                        sa += va;
                        sb += vb;
                        saa += va * va;
                        sbb += vb * vb;
                        sab += va * vb;
                        ++n;
                    }
                }
            }
            // Only bands with much of the card in them, and texture, say anything.
            const double va = n > 0 ? saa / n - (sa / n) * (sa / n) : 0.0;
            const double vb = n > 0 ? sbb / n - (sb / n) * (sb / n) : 0.0;
            // A band needs a fifth of its pixels on the card, and a standard deviation of at least
            // 10 grey levels in the picture and 5 in the frame. This also catches n = 0 before the
            // divisions below. One shift that fails is enough to drop the band.
            if (n < 0.2 * frame.cols * rows || va < 100.0 || vb < 25.0) {
                textured = false;
                break;
            }
            // Covariance over the root of the two variances, so a change of brightness or contrast
            // between picture and frame does not move the maximum.
            correlation[static_cast<size_t>(s + SHIFT)] =
                (sab / n - sa * sb / (n * n)) / std::sqrt(va * vb);
        }
        if (!textured) {
            // A band without evidence is left out of the list, so two neighbours in the list may
            // lie several bands apart in the frame.
            continue;
        }
        const auto best = std::max_element(correlation.begin(), correlation.end());
        // The index is turned back into a shift: the maximum at index 13 means 3 pixels to the
        // right.
        bands.push_back({y, rows, static_cast<int>(best - correlation.begin()) - SHIFT});
    }
    // A jump of the shift between neighbouring bands is a tear: the frame's rows on either side
    // were taken at different moments. The longest stretch without a jump is kept.
    size_t bestFirst = 0, bestCount = 0;
    // Shifts of 0, 1, 0, 7, 7 split into stretches of three and two bands, and the first three are
    // kept. Only neighbours are compared, so a slow drift down the frame is no tear. Of equally
    // long stretches the upper one wins.
    for (size_t first = 0; first < bands.size();) {
        size_t last = first;
        while (last + 1 < bands.size() &&
               std::abs(bands[last + 1].shift - bands[last].shift) <= 2) {
            ++last;
        }
        if (last - first + 1 > bestCount) {
            bestFirst = first;
            bestCount = last - first + 1;
        }
        first = last + 1;
    }
    // Also taken when no band was usable: both counts are 0, and the whole frame is kept.
    if (bestCount == bands.size()) {
        return mask;
    }
    // A kept stretch that reaches the first or last usable band is extended to the frame's edge.
    // In a frame of 480 rows with usable bands at 32, 48, 64, 80 and 96, keeping the first three
    // keeps rows 0 to 79 and masks 400.
    const int keepFrom = bestFirst == 0 ? 0 : bands[bestFirst].y;
    const int keepTo =
        bestFirst + bestCount == bands.size()
            ? frame.rows
            : bands[bestFirst + bestCount - 1].y + bands[bestFirst + bestCount - 1].rows;
    mask.rowRange(0, keepFrom).setTo(0);
    mask.rowRange(keepTo, frame.rows).setTo(0);
    maskedRows = frame.rows - (keepTo - keepFrom);
    return mask;
}

}  // namespace

// Replaces the contents of `frames` once the video opens; a video that cannot be opened leaves
// them as they were.
bool ReadFrames(const std::string& path, std::vector<::cv::Mat>& frames, std::string& error) {
    ::cv::VideoCapture capture(path);
    if (!capture.isOpened()) {
        error = "cannot open the video " + path;
        return false;
    }
    frames.clear();
    ::cv::Mat frame;
    // Reading stops at the first frame that cannot be fetched, whether the video has ended or
    // decoding failed there.
    while (capture.read(frame)) {
        ::cv::Mat grey;
        if (frame.channels() == 3) {
            ::cv::cvtColor(frame, grey, ::cv::COLOR_BGR2GRAY);
        } else {
            // A Mat shares its pixels when assigned, and the next read may reuse the buffer of
            // `frame`, so a real copy is needed.
            grey = frame.clone();
        }
        frames.push_back(grey);
    }
    if (frames.empty()) {
        error = "the video " + path + " has no frames";
        return false;
    }
    return true;
}

// Finds the card in two steps: a rough quadrilateral from a thresholded image, then a line fitted
// to each side at sub-pixel precision, whose crossings are the corners. `topLeft` says how many
// corners clockwise from the topmost one the card's top left is. `corners` is written only on
// success.
bool FindOutline(const ::cv::Mat& grey, int topLeft, Quad& corners) {
    ::cv::Mat blurred, binary;
    ::cv::GaussianBlur(grey, blurred, {5, 5}, 1.0);
    ::cv::threshold(blurred, binary, 0, 255, ::cv::THRESH_BINARY_INV | ::cv::THRESH_OTSU);
    // The card is the region that does not touch the frame's border most; try both polarities.
    std::vector<::cv::Point> polygon;
    // Shared by both polarities, so the largest convex quadrilateral of either wins.
    double bestArea = 0.0;
    for (int polarity = 0; polarity < 2; ++polarity) {
        ::cv::Mat region = polarity == 0 ? binary : 255 - binary;
        std::vector<std::vector<::cv::Point>> outlines;
        ::cv::findContours(region, outlines, ::cv::RETR_EXTERNAL, ::cv::CHAIN_APPROX_NONE);
        for (const auto& outline : outlines) {
            const double area = ::cv::contourArea(outline);
            // An outline over 80 % of the frame is taken for the surroundings, not for the card.
            if (area <= bestArea || area > 0.8 * grey.total()) {
                continue;
            }
            std::vector<::cv::Point> approximated;
            for (double epsilon = 3.0; epsilon < 60.0; epsilon *= 1.2) {
                ::cv::approxPolyDP(outline, approximated, epsilon, true);
                // The tolerance grows by a fifth each time until at most four points are left. It
                // may jump from five to three, which is why the count is checked again below.
                if (approximated.size() <= 4) {
                    break;
                }
            }
            if (approximated.size() == 4 && ::cv::isContourConvex(approximated)) {
                bestArea = area;
                polygon = approximated;
            }
        }
    }
    if (polygon.size() != 4) {
        return false;
    }
    // Clockwise in the image (y down) from the topmost corner.
    if (::cv::contourArea(polygon, true) < 0) {
        std::reverse(polygon.begin(), polygon.end());
    }
    const auto top = std::min_element(polygon.begin(), polygon.end(),
                                      [](const auto& a, const auto& b) { return a.y < b.y; });
    std::rotate(polygon.begin(), top, polygon.end());
    // The mask keeps the step between 0 and 3. With topLeft = 1 the corner after the topmost one,
    // clockwise, becomes corner 0.
    std::rotate(polygon.begin(), polygon.begin() + (topLeft & 3), polygon.end());

    // Each side: the strongest grey step along its normal, to a quarter pixel, at every pixel
    // along the middle 80 % of it; a robust line through those points.
    ::cv::Mat smooth;
    grey.convertTo(smooth, CV_32F);
    ::cv::GaussianBlur(smooth, smooth, {0, 0}, 0.8);
    // Reads the grey value between pixels by interpolation, which the quarter-pixel search along
    // the normal depends on.
    auto sample = [&](::cv::Point2f p) {
        ::cv::Mat patch;
        ::cv::getRectSubPix(smooth, {1, 1}, p, patch);
        return patch.at<float>(0);
    };
    std::array<::cv::Vec3d, 4> lines;
    for (size_t s = 0; s < 4; ++s) {
        const ::cv::Point2f a = polygon[s], b = polygon[(s + 1) % 4];
        ::cv::Point2f along = b - a;
        const float length = std::hypot(along.x, along.y);
        along /= length;
        const ::cv::Point2f normal(-along.y, along.x);
        std::vector<::cv::Point2f> points;
        // The ends of a side are left out because the neighbouring side disturbs the step there. A
        // side of 300 pixels is measured from 30 to 270, at about 240 points.
        for (float u = 0.1f * length; u < 0.9f * length; u += 1.0f) {
            const ::cv::Point2f p = a + along * u;
            float best = 0.0f, at = 0.0f;
            // Compares the grey on either side of each offset, one pixel apart, so the rough side
            // may be up to 6 pixels off and still be corrected.
            for (float o = -6.0f; o <= 6.0f; o += 0.25f) {
                const float step =
                    std::abs(sample(p + normal * (o + 0.5f)) - sample(p + normal * (o - 0.5f)));
                if (step > best) {
                    best = step;
                    at = o;
                }
            }
            // A step of 8 grey levels or less is not counted as an edge, and the point is dropped
            // rather than pulling at the line.
            if (best > 8.0f) {
                points.push_back(p + normal * at);
            }
        }
        // Too few points for a dependable line: the whole outline is given up, not just this side.
        if (points.size() < 10) {
            return false;
        }
        ::cv::Vec4f line;
        ::cv::fitLine(points, line, ::cv::DIST_HUBER, 0, 0.01, 0.01);
        // fitLine gives a direction and a point; this is the same line as a, b, c with ax + by + c
        // = 0, the form the cross product below needs.
        lines[s] = {line[1], -line[0], -(line[1] * line[2] - line[0] * line[3])};
    }
    for (size_t s = 0; s < 4; ++s) {
        // Corner s ends side s - 1 and begins side s, so it is where those two lines cross: corner
        // 0 comes from sides 3 and 0. The cross product of two such lines is their common point in
        // homogeneous form.
        const ::cv::Vec3d p = lines[(s + 3) % 4].cross(lines[s]);
        corners[s] = {static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2])};
    }
    return true;
}

::cv::Mat Rectified(const std::vector<::cv::Mat>& frames, const std::vector<Quad>& corners,
                    const std::vector<int>& which, ::cv::Size size, int margin) {
    ::cv::Mat sum(size.height + 2 * margin, size.width + 2 * margin, CV_32F, ::cv::Scalar(0));
    // Each chosen frame is straightened onto the card's grid and added up. The shift puts the
    // card's origin at pixel (margin, margin), so a card of 200 x 300 with a margin of 10 gives a
    // picture of 220 x 320.
    for (int k : which) {
        const ::cv::Matx33d picToFrame =
            CardToFrame(corners[static_cast<size_t>(k)], size) * Shift(-margin, -margin);
        ::cv::Mat warped;
        ::cv::warpPerspective(frames[static_cast<size_t>(k)], warped, picToFrame, sum.size(),
                              ::cv::INTER_CUBIC | ::cv::WARP_INVERSE_MAP, ::cv::BORDER_REPLICATE);
        ::cv::accumulate(warped, sum);
    }
    ::cv::Mat picture;
    // The sum is kept in floating point and rounded once, here. With no frames chosen the divisor
    // is 1 and the picture is black.
    sum.convertTo(picture, CV_8U, 1.0 / std::max<size_t>(1, which.size()));
    return picture;
}

namespace {

// The `count` best-correlated untorn frames among `from` … `to` - 1.
std::vector<int> BestFrames(const std::vector<double>& rho, const std::vector<int>& masked,
                            size_t from, size_t to, size_t count) {
    std::vector<int> order;
    for (size_t k = from; k < to; ++k) {
        if (masked[k] == 0) {
            order.push_back(static_cast<int>(k));
        }
    }
    // The stable sort leaves equally correlated frames in time order, so the choice is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rho[size_t(a)] > rho[size_t(b)]; });
    // Fewer than `count` frames come back when too many are torn, and none when all of them are.
    order.resize(std::min(order.size(), count));
    return order;
}

// The best `perQuarter` of each quarter of the frames, in frame order.
std::vector<int> Spread(const std::vector<double>& rho, const std::vector<int>& masked,
                        size_t perQuarter) {
    std::vector<int> which;
    const size_t n = rho.size();
    // Integer bounds share out every frame exactly once: 10 frames split at 0, 2, 5, 7 and 10.
    // With fewer than four frames some quarters are empty.
    for (size_t q = 0; q < 4; ++q) {
        const std::vector<int> best =
            BestFrames(rho, masked, q * n / 4, (q + 1) * n / 4, perQuarter);
        which.insert(which.end(), best.begin(), best.end());
    }
    // Within a quarter the frames arrive by correlation, so frame order has to be restored.
    std::sort(which.begin(), which.end());
    return which;
}

std::vector<int> PictureFrames(const std::vector<double>& rho, const std::vector<int>& masked,
                               bool spread) {
    // Two frames from each quarter, so that the picture draws on the whole video; otherwise the
    // best eight, wherever they lie.
    if (spread) {
        return Spread(rho, masked, SHARPEST / 4);
    }
    std::vector<int> which = BestFrames(rho, masked, 0, rho.size(), SHARPEST);
    std::sort(which.begin(), which.end());
    return which;
}

// The card's corners `s` frames' time from the middle of frame k's exposure: straight on
// towards the frame before (s < 0) or after it (s > 0), as the reference has them.
Quad CornersAt(const std::vector<Quad>& corners, size_t k, double s) {
    // With a corner at x = 100, 104 and 110 in three successive frames, s = -0.5 from the middle
    // one gives 102 and s = 0.5 gives 107. The first and last frame use their one known step in
    // both directions; a single frame does not move.
    const size_t n = corners.size();
    Quad out = corners[k];
    for (size_t i = 0; i < 4; ++i) {
        const ::cv::Point2f before = k > 0   ? corners[k][i] - corners[k - 1][i]
                                     : n > 1 ? corners[1][i] - corners[0][i]
                                             : ::cv::Point2f();
        const ::cv::Point2f after = k + 1 < n ? corners[k + 1][i] - corners[k][i] : before;
        out[i] += (s < 0 ? before : after) * static_cast<float>(s);
    }
    return out;
}

// The picture (with its margin of desk) as frame k shows it when the camera exposes for
// `exposure` of a frame's time while the card moves: the mean of the picture at the card's
// places over the exposure, seen from its place at the exposure's middle. Samples at most half a
// pixel apart along the fastest corner's path.
::cv::Mat Smeared(const ::cv::Mat& picture, const std::vector<Quad>& corners, size_t k,
                  ::cv::Size card, int margin, double exposure) {
    // The longest way a corner goes in one frame's time, in frame pixels; it sets the number of
    // samples.
    double fastest = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        for (double s : {-1.0, 1.0}) {
            const ::cv::Point2f d = CornersAt(corners, k, s)[i] - corners[k][i];
            fastest = std::max(fastest, static_cast<double>(std::hypot(d.x, d.y)));
        }
    }
    // With half a frame's exposure and 6 pixels a frame the path is 3 pixels, which takes 7
    // samples half a pixel apart.
    const int samples = static_cast<int>(std::ceil(exposure * fastest / 0.5)) + 1;
    // No exposure or no movement needs no smearing. It also keeps samples - 1 above zero in the
    // division below.
    if (exposure <= 0.0 || samples < 2) {
        return picture;
    }
    const ::cv::Matx33d at = CardToFrame(corners[k], card) * Shift(-margin, -margin);
    ::cv::Mat sum(picture.size(), CV_32F, ::cv::Scalar(0)), warped;
    for (int j = 0; j < samples; ++j) {
        // Runs evenly from -exposure / 2 to +exposure / 2, so the smear stays centred on the pose
        // in `corners` and does not bias the alignment.
        const double s = exposure * (static_cast<double>(j) / (samples - 1) - 0.5);
        const ::cv::Matx33d then =
            CardToFrame(CornersAt(corners, k, s), card) * Shift(-margin, -margin);
        // Picture pixel p of the middle pose shows what the frame shows at at * p, which at time
        // s was the picture's then^-1 * at * p.
        ::cv::warpPerspective(picture, warped, then.inv() * at, picture.size(),
                              ::cv::INTER_LINEAR | ::cv::WARP_INVERSE_MAP, ::cv::BORDER_REPLICATE);
        ::cv::accumulate(warped, sum);
    }
    ::cv::Mat out;
    sum.convertTo(out, CV_8U, 1.0 / samples);
    return out;
}

}  // namespace

// Two passes align the frames, first on a picture made of frame 0 alone, then on one made of the
// best frames of the first pass; the blur model may refine the result. `frames` must hold at least
// one frame, and `first` is the card's outline in frame 0. On failure `reference` holds only the
// card size, and `log` names the frame.
bool Make(const std::vector<::cv::Mat>& frames, const Quad& first, ::cv::Size card,
          const Method& method, Reference& reference, std::string& log) {
    reference = {};
    reference.card = card;
    const int margin = method.margin;
    const size_t n = frames.size();
    std::vector<Quad> corners(n, first);
    std::vector<double> rho(n, -1.0);
    std::vector<double> exposure(n, 0.0);
    std::vector<int> masked(n, 0);
    std::vector<::cv::Mat> masks(n);
    // Frame 0 is the only frame whose corners are known at the start; the other entries of
    // `corners` are placeholders until the first pass reaches them.
    std::vector<int> which = {0};
    for (int pass = 0; pass < 2; ++pass) {
        const ::cv::Mat picture = Rectified(frames, corners, which, card, margin);
        ::cv::Matx33d previous = CardToFrame(first, card) * Shift(-margin, -margin);
        ::cv::Matx33d motion = ::cv::Matx33d::eye();
        for (size_t k = 0; k < n; ++k) {
            // Started from the first pass's result, else from the last frame, moved on as it
            // moved (the better of that and the last frame alone).
            std::vector<::cv::Matx33d> starts;
            if (pass == 1) {
                starts.push_back(CardToFrame(corners[k], card) * Shift(-margin, -margin));
            } else {
                starts.push_back(previous);
                // Frame 1 is the first that yields a motion between two aligned frames, so it can
                // be applied from frame 2 on.
                if (k > 1) {
                    starts.push_back(motion * previous);
                }
            }
            double best = -1.0;
            ::cv::Matx33d found = starts[0];
            for (const ::cv::Matx33d& start : starts) {
                ::cv::Matx33d h = start;
                const double r = Align(picture, frames[k], {}, h);
                if (r > best) {
                    best = r;
                    found = h;
                }
            }
            // One failed frame ends the run, because in the first pass the next frame would start
            // from its pose.
            if (best < 0.0) {
                log += "frame " + std::to_string(k) + ": the alignment failed\n";
                return false;
            }
            int maskedRows = 0;
            // Tears are looked for only after an alignment, as the band shifts are measured
            // against the aligned picture.
            masks[k] = TornRows(picture, frames[k], found, maskedRows);
            if (maskedRows > 0) {
                ::cv::Matx33d h = found;
                const double r = Align(picture, frames[k], masks[k], h);
                // The alignment on the kept rows replaces the first one only if it worked;
                // otherwise the pose from the whole frame stands.
                if (r > 0.0) {
                    found = h;
                    best = r;
                }
            } else {
                // An empty mask makes the blur stage use the whole frame.
                masks[k].release();
            }
            if (k > 0) {
                // The map from the last frame's pixels to this one's. It has to be taken before
                // `previous` is overwritten.
                motion = found * previous.inv();
            }
            previous = found;
            // The opposite shift takes the margin out again, so the corners are those of the card
            // and not of the picture.
            corners[k] = Corners(found * Shift(margin, margin), card);
            rho[k] = best;
            masked[k] = maskedRows;
        }
        // The sharpest frames (best correlated, none torn) make the second pass's picture.
        which = PictureFrames(rho, masked, method.spread);
    }
    if (method.blurModel) {
        // Each frame aligned again on the picture smeared along the card's motion around it,
        // for the exposure that correlates best; twice, the second time along the motion the
        // first one found.
        const ::cv::Mat picture = Rectified(frames, corners, which, card, margin);
        static constexpr double EXPOSURES[] = {0.0, 0.25, 0.5, 0.75, 1.0, 1.25};
        for (int round = 0; round < 2; ++round) {
            // Every frame of a round is smeared along the corners as the round found them. Using
            // `corners` directly would mix neighbours already refined with ones not yet refined.
            const std::vector<Quad> was = corners;
            for (size_t k = 0; k < n; ++k) {
                // Starts anew each round, so the second round replaces the first one's values even
                // where its correlation is lower. If every exposure fails, the frame keeps what it
                // had.
                double best = -1.0;
                for (double e : EXPOSURES) {
                    ::cv::Matx33d h = CardToFrame(was[k], card) * Shift(-margin, -margin);
                    const double r =
                        Align(Smeared(picture, was, k, card, margin, e), frames[k], masks[k], h);
                    // On a tie the shorter exposure stays: for a card at rest all exposures give
                    // the same picture, and 0 is recorded.
                    if (r > best) {
                        best = r;
                        corners[k] = Corners(h * Shift(margin, margin), card);
                        rho[k] = r;
                        exposure[k] = e;
                    }
                }
            }
        }
    }
    reference.corners = corners;
    reference.rho = rho;
    reference.masked = masked;
    // Chosen from the correlations of the second pass, before the blur model changed them.
    reference.sharpest = which;
    reference.exposure = exposure;
    char line[160];
    for (size_t k = 0; k < n; ++k) {
        std::snprintf(line, sizeof line, "frame %zu: rho %.4f", k, rho[k]);
        log += line;
        if (masked[k] > 0) {
            std::snprintf(line, sizeof line, ", %d torn rows left out", masked[k]);
            log += line;
        }
        if (exposure[k] > 0.0) {
            std::snprintf(line, sizeof line, ", smeared over %.2f of a frame", exposure[k]);
            log += line;
        }
        log += '\n';
    }
    return true;
}

std::vector<int> SpreadFrames(const Reference& reference, size_t perQuarter) {
    return Spread(reference.rho, reference.masked, perQuarter);
}

std::vector<double> Motion(const std::vector<Quad>& corners) {
    const size_t n = corners.size();
    std::vector<double> motion(n, 0.0);
    // The step is taken across both neighbours: a corner at x = 10, 14 and 22 moves 4, 6 and 8
    // pixels a frame. A single frame keeps 0, since b - a would be 0.
    for (size_t k = 0; k < n && n > 1; ++k) {
        const size_t a = k > 0 ? k - 1 : 0, b = k + 1 < n ? k + 1 : n - 1;
        for (size_t i = 0; i < 4; ++i) {
            const ::cv::Point2f d = corners[b][i] - corners[a][i];
            motion[k] = std::max(motion[k], std::hypot(d.x, d.y) / static_cast<double>(b - a));
        }
    }
    return motion;
}

// Writes a header with the card's size and the chosen frames, a line of column names, and one line
// per frame. Read depends on this order and on the word "sharpest".
bool Write(const std::string& path, const Reference& reference, std::string& error) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    out << "# card " << reference.card.width << ' ' << reference.card.height << " sharpest";
    for (int k : reference.sharpest) {
        out << ' ' << k;
    }
    out << "\nframe,x0,y0,x1,y1,x2,y2,x3,y3,rho,masked,exposure\n";
    char line[256];
    for (size_t k = 0; k < reference.corners.size(); ++k) {
        const Quad& c = reference.corners[k];
        std::snprintf(
            line, sizeof line, "%zu,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%d,%.2f\n", k,
            c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, reference.rho[k],
            reference.masked[k], k < reference.exposure.size() ? reference.exposure[k] : 0.0);
        out << line;
    }
    // Brings out errors still hidden in the buffer, such as a full disk, before the stream is
    // tested.
    out.flush();
    if (!out) {
        error = "writing " + path + " failed";
        return false;
    }
    return true;
}

// Accepts the layout of Write and checks it line by line. After a failure past the opening,
// `reference` may be partly filled and must not be used.
bool Read(const std::string& path, Reference& reference, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    reference = {};
    std::string line;
    std::getline(in, line);
    std::istringstream header(line);
    std::string hash, word;
    // `word` is read twice, and only its second value, "sharpest", is checked.
    header >> hash >> word >> reference.card.width >> reference.card.height >> word;
    if (hash != "#" || word != "sharpest" || reference.card.area() <= 0) {
        error = path + " is not a reference of ours (its first line is '" + line + "')";
        return false;
    }
    // Ends at the first thing that is not a number, normally the end of the line.
    for (int k; header >> k;) {
        reference.sharpest.push_back(k);
    }
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        Quad c;
        int frame = 0, masked = 0;
        double rho = 0.0, exposure = 0.0;
        const int read = std::sscanf(line.c_str(), "%d,%f,%f,%f,%f,%f,%f,%f,%f,%lf,%d,%lf", &frame,
                                     &c[0].x, &c[0].y, &c[1].x, &c[1].y, &c[2].x, &c[2].y, &c[3].x,
                                     &c[3].y, &rho, &masked, &exposure);
        // The exposure, the twelfth value, may be missing and then counts as 0. Frame numbers must
        // run 0, 1, 2 without a gap, because the index in the vectors stands for the frame.
        if (read < 11 || frame != static_cast<int>(reference.corners.size())) {
            error = path + ": bad line '" + line + "'";
            return false;
        }
        reference.corners.push_back(c);
        reference.rho.push_back(rho);
        reference.masked.push_back(masked);
        reference.exposure.push_back(read == 12 ? exposure : 0.0);
    }
    // Possible only now that the number of frames is known; it keeps Rectified from indexing
    // outside `corners`.
    for (int k : reference.sharpest) {
        if (k < 0 || static_cast<size_t>(k) >= reference.corners.size()) {
            error = path + ": frame " + std::to_string(k) + " of its header is not in it";
            return false;
        }
    }
    return !reference.corners.empty();
}

::cv::Mat ContactSheet(const std::vector<::cv::Mat>& frames, const Reference& reference) {
    // Per frame: the frame at half size with the outline, then its four corners at 4x.
    const int half = 2, zoom = 4, crop = 24;
    // The first frame sets the layout for all, so there must be one, and the others must have its
    // size.
    const ::cv::Size small(frames[0].cols / half, frames[0].rows / half);
    const int cell = crop * zoom;
    const int width = small.width + 2 * cell;
    const int height = std::max(small.height, 2 * cell);
    const int columns = 2;
    // Rounds up: 5 frames in two columns need 3 rows.
    const int rows = static_cast<int>((frames.size() + columns - 1) / columns);
    ::cv::Mat sheet(rows * height, columns * width, CV_8UC3, ::cv::Scalar(0, 0, 0));
    for (size_t k = 0; k < frames.size() && k < reference.corners.size(); ++k) {
        const ::cv::Point origin(static_cast<int>(k % columns) * width,
                                 static_cast<int>(k / columns) * height);
        ::cv::Mat colour;
        ::cv::cvtColor(frames[k], colour, ::cv::COLOR_GRAY2BGR);
        ::cv::Mat shrunk;
        ::cv::resize(colour, shrunk, small, 0, 0, ::cv::INTER_AREA);
        const Quad& c = reference.corners[k];
        for (size_t i = 0; i < 4; ++i) {
            ::cv::line(shrunk, c[i] / half, c[(i + 1) % 4] / half, ::cv::Scalar(0, 0, 255), 1,
                       ::cv::LINE_AA);
        }
        ::cv::putText(shrunk, std::to_string(k), {4, 18}, ::cv::FONT_HERSHEY_SIMPLEX, 0.6,
                      ::cv::Scalar(0, 255, 255), 2);
        shrunk.copyTo(sheet(::cv::Rect(origin, small)));
        ::cv::Mat padded;
        ::cv::copyMakeBorder(colour, padded, crop, crop, crop, crop, ::cv::BORDER_CONSTANT);
        for (size_t i = 0; i < 4; ++i) {
            // The border of 24 moves a corner by 24, and half a crop is taken off again, so the
            // crop of 24 pixels is centred on the corner even at the frame's edge.
            const ::cv::Point at(static_cast<int>(std::floor(c[i].x)) + crop / 2,
                                 static_cast<int>(std::floor(c[i].y)) + crop / 2);
            ::cv::Rect box(at, ::cv::Size(crop, crop));
            box &= ::cv::Rect(0, 0, padded.cols, padded.rows);
            // A corner far outside the frame has nothing to show, and its cell stays black.
            if (box.area() == 0) {
                continue;
            }
            ::cv::Mat big;
            ::cv::resize(padded(box), big, box.size() * zoom, 0, 0, ::cv::INTER_NEAREST);
            // For x = 100.3 the box starts at 112, and the mark falls at (100.3 + 24 - 112 + 0.5)
            // * 4 = 51.2. The half pixel is there because a pixel's centre lies in the middle of
            // its enlarged block.
            const ::cv::Point2f mark((c[i].x + crop - box.x + 0.5f) * zoom,
                                     (c[i].y + crop - box.y + 0.5f) * zoom);
            ::cv::circle(big, mark, 3, ::cv::Scalar(0, 0, 255), -1, ::cv::LINE_AA);
            // The cells fill row by row, so corner 2, the card's bottom right, is at the lower
            // left and corner 3 at the lower right.
            big.copyTo(
                sheet(::cv::Rect(origin + ::cv::Point(small.width + static_cast<int>(i % 2) * cell,
                                                      static_cast<int>(i / 2) * cell),
                                 big.size())));
        }
    }
    return sheet;
}

::cv::Mat CardPicture(const std::vector<::cv::Mat>& frames, const Reference& reference,
                      const std::vector<int>& which) {
    // An empty `which` falls back on the reference's own frames. The margin of 0 makes the picture
    // exactly the card's size.
    return Rectified(frames, reference.corners, which.empty() ? reference.sharpest : which,
                     reference.card, 0);
}

}  // namespace real_video
