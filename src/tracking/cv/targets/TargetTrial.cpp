/*
 * Draws synthetic camera frames of a card and measures how well the tracker finds and follows it
 * in them. For each view, Run lets Placement compute where the card lies, Draw render it on one
 * shared desk picture, and a fresh tracker process the frames in order. CornerError then compares
 * the reported corners with the homography the frame was drawn from, so the truth is known
 * exactly. Random seeds are fixed, so the drawn frames repeat from run to run.
 */
#include "tracking/cv/targets/TargetTrial.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "tracking/cv/tracker/ImageTargetTracker.h"

namespace tracking::cv {

namespace {

// Placement takes its focal length from this width, and the desk, the warps and the noise are made
// at this size, so they can be combined pixel by pixel.
const ::cv::Size kFrame(640, 480);

// A desk: soft light from one side, a few faint stains, no sharp detail.
::cv::Mat Desk() {
    ::cv::Mat desk(kFrame, CV_8UC1);
    for (int y = 0; y < desk.rows; ++y) {
        uint8_t* row = desk.ptr<uint8_t>(y);
        for (int x = 0; x < desk.cols; ++x) {
            // The two waves together stay within 150 ± 31, well inside 8 bits, so nothing clips to
            // a flat patch.
            const double light = 150.0 + 25.0 * std::sin(x * 0.004 + 0.5) * std::cos(y * 0.005);
            const double grain = 6.0 * std::sin(x * 0.045 + 2.5 * std::sin(y * 0.011));
            row[x] = ::cv::saturate_cast<uint8_t>(light + grain);
        }
    }
    ::cv::RNG rng(11);
    // The generator's seed is constant, so the stains fall in the same places on each run and
    // ratings of different cards stay comparable.
    for (int i = 0; i < 5; ++i) {
        const int x = rng.uniform(0, kFrame.width);
        const int y = rng.uniform(0, kFrame.height);
        const int r = rng.uniform(15, 45);
        ::cv::circle(desk, {x, y}, r, ::cv::Scalar(125), -1, ::cv::LINE_AA);
    }
    ::cv::GaussianBlur(desk, desk, {0, 0}, 3.0);
    return desk;
}

// Card pixels to frame pixels for a pinhole camera with a 60° horizontal field of view: the card
// `width` of the frame wide when face on, centred at `centre`, turned and tilted.
::cv::Matx33d Placement(::cv::Size card, ::cv::Point2d centre, double width, double turn,
                        double tilt) {
    // Half the frame is seen under 30°, so f = 320 / tan 30°, about 554 pixels.
    const double f = 0.5 * kFrame.width / std::tan(std::numbers::pi / 6.0);
    const double rad = std::numbers::pi / 180.0;
    // The card is one unit wide in space, so its width in the frame is f / distance. For a width
    // of 0.2 the distance is 554 / 128, about 4.33, which gives 128 pixels.
    const double distance = f / (width * kFrame.width);
    const double c = std::cos(turn * rad), s = std::sin(turn * rad);
    const double ct = std::cos(tilt * rad), st = std::sin(tilt * rad);
    // The turn is applied first, in the card's own plane, and the tilt second. The tilt therefore
    // stays about the frame's horizontal axis however the card is turned.
    const ::cv::Matx33d rotation =
        ::cv::Matx33d(1, 0, 0, 0, ct, -st, 0, st, ct) * ::cv::Matx33d(c, -s, 0, s, c, 0, 0, 0, 1);
    // Undoes the projection for the card's middle: at this depth the offset lands on `centre`
    // again.
    const ::cv::Vec3d at((centre.x - kFrame.width / 2.0) * distance / f,
                         (centre.y - kFrame.height / 2.0) * distance / f, distance);
    const double aspect = static_cast<double>(card.height) / card.width;
    std::vector<::cv::Point2f> from, to;
    for (int i = 0; i < 4; ++i) {
        // Corners run top left, top right, bottom right, bottom left. CornerError counts them in
        // the same order, so the two must change together.
        const double u = (i == 1 || i == 2) ? 1.0 : 0.0, v = i >= 2 ? 1.0 : 0.0;
        const ::cv::Vec3d p = rotation * ::cv::Vec3d(u - 0.5, (v - 0.5) * aspect, 0.0) + at;
        from.emplace_back(static_cast<float>(u * card.width), static_cast<float>(v * card.height));
        to.emplace_back(static_cast<float>(f * p[0] / p[2] + kFrame.width / 2.0),
                        static_cast<float>(f * p[1] / p[2] + kFrame.height / 2.0));
    }
    return ::cv::Matx33d(::cv::getPerspectiveTransform(from, to));
}

// The card drawn on the desk as a camera sees it: the picture first reduced by area to about
// its size in the frame (a lens averages, a bilinear warp alone would alias), then warped.
::cv::Mat Draw(const ::cv::Mat& desk, const ::cv::Mat& reference, const ::cv::Matx33d& h,
               const TargetTrial::View& view, uint64_t seed) {
    ::cv::Mat frame = desk.clone();
    // The root of the area scale, about how many frame pixels one reference pixel covers. It
    // ignores the perspective terms, which is enough for choosing a reduction.
    const double scale = std::sqrt(std::abs(::cv::determinant(h.get_minor<2, 2>(0, 0))));
    ::cv::Mat picture = reference;
    ::cv::Matx33d toFrame = h;
    if (scale < 0.8) {
        // Leaves a quarter more detail than the frame needs: at scale 0.4 the picture is halved,
        // and the warp shrinks it by the remaining 0.8.
        const double s = std::min(1.0, scale * 1.25);
        ::cv::resize(reference, picture, ::cv::Size(), s, s, ::cv::INTER_AREA);
        // Taken from the actual size, because resize rounds to whole pixels and `s` would be
        // slightly off.
        const double sx = static_cast<double>(picture.cols) / reference.cols;
        const double sy = static_cast<double>(picture.rows) / reference.rows;
        // Maps reduced pixels back to reference pixels before applying `h`. The shifts are there
        // because pixel centres lie at whole numbers: when halved, pixel 0 covers reference pixels
        // 0 and 1, whose middle is 0.5 / 0.5 - 0.5 = 0.5. Without them the card would be drawn
        // slightly off and the error measured wrongly.
        toFrame =
            h * ::cv::Matx33d(1.0 / sx, 0, 0.5 / sx - 0.5, 0, 1.0 / sy, 0.5 / sy - 0.5, 0, 0, 1);
    }
    ::cv::Mat warped, mask;
    ::cv::warpPerspective(picture, warped, toFrame, kFrame, ::cv::INTER_LINEAR,
                          ::cv::BORDER_CONSTANT);
    ::cv::warpPerspective(::cv::Mat(picture.size(), CV_8UC1, ::cv::Scalar(255)), mask, toFrame,
                          kFrame, ::cv::INTER_LINEAR, ::cv::BORDER_CONSTANT);
    for (int y = 0; y < frame.rows; ++y) {
        const uint8_t* m = mask.ptr<uint8_t>(y);
        const uint8_t* src = warped.ptr<uint8_t>(y);
        uint8_t* dst = frame.ptr<uint8_t>(y);
        for (int x = 0; x < frame.cols; ++x) {
            // The mask is 255 inside the card and falls off along its edge, so the outline blends
            // into the desk. Adding 127 rounds to the nearest grey level, and the result cannot
            // exceed 255.
            dst[x] = static_cast<uint8_t>((src[x] * m[x] + dst[x] * (255 - m[x]) + 127) / 255);
        }
    }
    if (view.covered) {
        // A hand over the card's lower right quarter.
        const float w = static_cast<float>(reference.cols), hh = static_cast<float>(reference.rows);
        // Reaches a tenth past the card's edges so that no strip of the corner shows. These are
        // reference pixels, hence `h` below and not `toFrame`.
        std::vector<::cv::Point2f> quarter = {{w * 0.5f, hh * 0.5f},
                                              {w * 1.1f, hh * 0.5f},
                                              {w * 1.1f, hh * 1.1f},
                                              {w * 0.5f, hh * 1.1f}};
        ::cv::perspectiveTransform(quarter, quarter, h);
        std::vector<::cv::Point> outline(quarter.begin(), quarter.end());
        ::cv::fillConvexPoly(frame, outline, ::cv::Scalar(175), ::cv::LINE_AA);
    }
    // Gaussian blurs in sequence add by their squares, so one pass does for both: 0.8 and 2.0 give
    // about 2.15.
    const double blur = std::hypot(TargetTrial::CAMERA_BLUR, view.blur);
    ::cv::GaussianBlur(frame, frame, {0, 0}, blur);
    ::cv::Mat light;
    // Light is scaled before the noise is added, so dimming weakens the card's contrast but not
    // the noise. Floats keep the fractions and negative values until the last conversion, which
    // clamps to 0..255.
    frame.convertTo(light, CV_32F, view.light);
    ::cv::Mat noise(kFrame, CV_32F);
    ::cv::RNG rng(seed);
    rng.fill(noise, ::cv::RNG::NORMAL, 0.0, std::hypot(TargetTrial::CAMERA_NOISE, view.noise));
    light += noise;
    light.convertTo(frame, CV_8U);
    return frame;
}

// Returns the largest distance of the four corners, so one bad corner is enough to fail a frame.
double CornerError(const std::array<::cv::Point2f, 4>& found, const ::cv::Matx33d& h,
                   ::cv::Size reference) {
    double worst = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        const double x = (i == 1 || i == 2) ? reference.width : 0.0;
        const double y = i >= 2 ? reference.height : 0.0;
        const ::cv::Vec3d p = h * ::cv::Vec3d(x, y, 1.0);
        worst = std::max(worst, std::hypot(found[i].x - p[0] / p[2], found[i].y - p[1] / p[2]));
    }
    return worst;
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3. An empty list gives 0, which then means nothing was measured, not a
// perfect fit.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    return values[middle];
}

}  // namespace

const std::vector<TargetTrial::View>& TargetTrial::Views() {
    // The values fill View's fields in declaration order, so moving a field there changes these
    // rows silently. A -1 before blur, noise or light keeps the tilt constant. The list is static
    // because each Outcome keeps a pointer into it.
    static const std::vector<View> views = {
        {"a third of the frame wide, face on", "it is not found even face on", 0.33},
        {"a fifth of the frame wide", "it is not found from afar (a fifth of the frame wide)", 0.2},
        {"filling the frame", "it is not found close up (filling the frame)", 0.9},
        {"tilted 45 degrees", "it is lost when seen at a slant (45 degrees)", 0.45, 0, 45},
        {"tilting from 35 to 60 degrees", "it is lost when seen at a steep slant (60 degrees)", 0.5,
         0, 35, 60},
        {"turned a quarter", "it is not found turned a quarter", 0.35, 90},
        {"upside down", "it is not found upside down", 0.35, 180},
        {"blurred", "it is not found in a soft picture (blur of 2 pixels): it needs coarser detail",
         0.4, 10, 0, -1, 2.0},
        {"noisy", "it is not found in a noisy picture: it needs more contrast", 0.35, -15, 0, -1, 0,
         8},
        {"dim light", "it is not found in dim light: it needs more contrast", 0.35, 20, 0, -1, 0, 3,
         0.35},
        {"a quarter covered", "it is lost when a hand covers a quarter of it", 0.45, 0, 0, -1, 0, 0,
         1.0, true},
        {"small, turned and tilted", "it is not found small and at a slant", 0.25, 30, 30},
    };
    return views;
}

TargetTrial::Result TargetTrial::Run(const TrackerData& data) {
    Result result;
    // Without a picture there is nothing to draw: the result has no views and a success of 0.
    if (data.reference.empty()) {
        return result;
    }
    const auto model = std::make_shared<const TargetModel>(data, "trial");
    const ::cv::Mat desk = Desk();
    const ::cv::Size reference = data.reference.size();
    std::vector<double> errors;
    int succeeded = 0;
    uint64_t seed = 1;
    for (const View& view : Views()) {
        // A new tracker per view, so the first frame has to be solved by detection, with nothing
        // carried over from the view before.
        ImageTargetTracker tracker;
        tracker.SetTargets({model});
        tracker.SetOption(TrackingOption::MultiTarget);
        tracker.SetJitterReduction(true);
        Outcome outcome;
        outcome.view = &view;
        outcome.followed = true;
        std::vector<double> viewErrors;
        for (int k = 0; k < FRAMES_PER_VIEW; ++k) {
            // The card drifts slowly, as in a steady hand.
            const ::cv::Point2d centre(kFrame.width * 0.5 - 5.0 + 2.5 * k,
                                       kFrame.height * 0.5 - 3.0 + 1.5 * k);
            // With tiltTo set, the tilt moves in equal steps and reaches it on the last frame: 35,
            // 41.25, 47.5, 53.75, 60.
            const double tilt = view.tiltTo < 0.0 ? view.tilt
                                                  : view.tilt + (view.tiltTo - view.tilt) * k /
                                                                    (FRAMES_PER_VIEW - 1);
            const ::cv::Matx33d h =
                Placement(reference, centre, view.width, view.turn + 0.4 * k, tilt);
            const ::cv::Mat frame = Draw(desk, data.reference, h, view, seed++);
            const ImageTargetTracker::Report report = tracker.Process(frame, k / 30.0);
            // Targets marked as held do not count as seen in this frame.
            const auto seen = std::find_if(report.targets.begin(), report.targets.end(),
                                           [](const auto& t) { return !t.held; });
            const bool ok = seen != report.targets.end();
            // The huge value only stands in for an unseen card; it is never stored among the
            // errors.
            const double error = ok ? CornerError(seen->corners, h, reference) : 1e9;
            if (ok) {
                viewErrors.push_back(error);
                outcome.misplaced = outcome.misplaced || error > MAX_ERROR;
            }
            if (k == 0) {
                outcome.found = ok && error <= MAX_ERROR;
            } else if (!ok || error > MAX_ERROR) {
                outcome.followed = false;
            }
        }
        // Later good frames cannot make up for a missed first one.
        outcome.followed = outcome.followed && outcome.found;
        outcome.error = Median(viewErrors);
        // Pooled over all frames, so a view seen in more frames weighs more in the overall median.
        errors.insert(errors.end(), viewErrors.begin(), viewErrors.end());
        succeeded += outcome.followed;
        result.views.push_back(outcome);
    }
    // Nine of the twelve views followed gives 0.75.
    result.success = static_cast<double>(succeeded) / Views().size();
    result.error = Median(errors);
    return result;
}

}  // namespace tracking::cv
