// morvanta-tracking-bench: accuracy and speed of the image target tracker.
//
// Synthetic sequences with ground truth (scale, rotation, tilt, blur, noise, partial cover, fast
// motion), the virtual camera, and the real photographs of OpenCV's sample data; timings on one
// core at 640x480 against a baseline measured in the same run (detection on every frame).
// Prints one table; exit code 1 when a goal is missed.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/BuildInfo.h"
#include "engine/ShippedFiles.h"
#include "support/SyntheticScene.h"
#include "tracking/cv/camera/VirtualCameraSource.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"
#include "tracking/cv/tracker/TargetDetector.h"

namespace {

using tracking::TrackingOption;
using tracking::cv::ImageTargetTracker;
using tracking::cv::TargetModel;
using tracking_test::Placement;
using Quad = std::array<::cv::Point2f, 4>;

// Every synthetic frame is rendered at this size, so the pixel positions and sizes in the
// placements below are relative to 640x480.
const ::cv::Size kFrame(640, 480);

// [SECTION] statistics

double Percentile(std::vector<double> v, double p) {
    // Without this return, size() - 1 would wrap around for an empty vector. The NaN also makes
    // every goal comparison false, so a measurement with no samples counts as a missed goal.
    if (v.empty()) {
        return std::nan("");
    }
    std::sort(v.begin(), v.end());
    const double at = p * (v.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    // With p = 1.0, lo is already the last index; the clamp keeps hi inside the vector and the
    // result is the maximum.
    const size_t hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (at - lo);
}

// Divides by the caller's total and not by v.size(), so cards that were never found count as
// failures. With 57 errors under the limit and 60 cards in view the share is 0.95, even if v holds
// only those 57.
double Share(const std::vector<double>& v, double limit, size_t total) {
    if (total == 0) {
        return std::nan("");
    }
    return static_cast<double>(
               std::count_if(v.begin(), v.end(), [&](double e) { return e <= limit; })) /
           total;
}

// [SECTION] sequences

struct Frame {
    ::cv::Mat image;
    double seconds = 0.0;
    // The card number is an index into Cards::images and also the target index the tracker
    // reports, which is what lets Track() match the two.
    std::vector<std::pair<size_t, Quad>> truth;  // (card, corners) of the cards in view
};

struct Sequence {
    std::string name;
    std::vector<Frame> frames;
};

// Entry i of both vectors describes the same card. Copies are cheap: cv::Mat shares its pixels and
// the models are shared pointers.
struct Cards {
    std::vector<::cv::Mat> images;
    std::vector<std::shared_ptr<const TargetModel>> models;
};

// The order of the names is fixed by other code: the synthetic set shows card 0, and
// VirtualSequence() maps "trex" to 0 and any other name to 1.
Cards LoadCards() {
    Cards cards;
    const char* names[2] = {"trex", "spinosaurus"};
    const std::string assets = engine::ShippedFiles::AssetsFolder().string();
    for (int i = 0; i < 2; ++i) {
        ::cv::Mat image =
            ::cv::imread(assets + "/cards/" + names[i] + "_card.png", ::cv::IMREAD_COLOR);
        // imread reports failure through an empty image and not an exception. The bench then
        // carries on with a generated card, using a different seed for each of the two.
        if (image.empty()) {
            std::fprintf(stderr, "card image of %s not found in %s/cards; using a synthetic card\n",
                         names[i], assets.c_str());
            image = tracking_test::MakeCard(100 + i, {1000, 700});
        }
        cards.images.push_back(image);
        cards.models.push_back(std::make_shared<const TargetModel>(
            tracking_test::BuildTarget(image, names[i]), "target-" + std::to_string(i)));
    }
    return cards;
}

using PlacementAt = std::function<Placement(int)>;

// Renders count frames. Each entry of shown pairs a card index with a function from frame number
// to placement, and look gives the image conditions for the frame.
Sequence Make(const std::string& name, const Cards& cards, int count,
              const std::vector<std::pair<size_t, PlacementAt>>& shown,
              std::function<tracking_test::Look(int)> look) {
    Sequence sequence{name, {}};
    const ::cv::Mat desk = tracking_test::MakeDesk(9, kFrame);
    for (int i = 0; i < count; ++i) {
        std::vector<tracking_test::DrawnCard> drawn;
        Frame frame;
        // Timestamps assume 30 frames per second, so frame 45 is at 1.5 s; the tracker receives
        // this time and not the wall clock.
        frame.seconds = i / 30.0;
        for (const auto& [card, at] : shown) {
            const ::cv::Mat& image = cards.images[card];
            const ::cv::Matx33d h = tracking_test::PlacementHomography(image.size(), kFrame, at(i));
            // Only a pointer to the card image goes into the list, so cards must stay alive and
            // unchanged until Render() has returned.
            drawn.push_back({&image, h});
            // The truth comes from the same homography that draws the card, so it carries no
            // measuring error. It is recorded for every shown card, without a visibility test.
            frame.truth.emplace_back(card, tracking_test::Corners(h, image.size()));
        }
        tracking_test::Look l = look(i);
        // Replaces whatever seed look returned, giving each frame its own repeatable value. Frame
        // 2 of "tilt 0-60 deg" (13 characters) gets 2 * 7 + 13 = 27, so renaming a sequence to a
        // different length changes its seeds.
        l.seed = static_cast<uint64_t>(i) * 7 + name.size();
        frame.image = tracking_test::Render(desk, drawn, l);
        sequence.frames.push_back(std::move(frame));
    }
    return sequence;
}

// Only the first value, the noise level, varies; the others leave the picture unblurred, at normal
// brightness and uncovered. The fields are set by position, so their order in Look matters here.
tracking_test::Look Noise(double sigma) {
    return {sigma, 0.0, 1.0, 0.0, 0, {}};
}

// Each sequence varies one main condition and shows only card 0. The table heading in main()
// states 60 frames, so it has to change together with n.
std::vector<Sequence> SyntheticSet(const Cards& cards) {
    std::vector<Sequence> set;
    const int n = 60;
    set.push_back(Make("scale 1/5 to full width", cards, n,
                       {{0,
                         [](int i) {
                             // The size grows by 8 px a frame, from 128 (a fifth of 640) at frame
                             // 0 to 600 at frame 59.
                             return Placement{{320, 240}, 128.0f + 8.0f * i, 5, 0, 0};
                         }}},
                       [](int) { return Noise(2); }));
    set.push_back(Make("in-plane rotation 0-354 deg", cards, n,
                       {{0,
                         [](int i) {
                             return Placement{{320, 240}, 280, 6.0f * i, 0, 0};
                         }}},
                       [](int) { return Noise(2); }));
    set.push_back(Make("tilt 0-60 deg", cards, n,
                       {{0,
                         [](int i) {
                             // Dividing by n - 1 makes the last frame reach exactly 60 degrees.
                             // The lambda can read n without capturing it because n is a const int
                             // with a constant initializer.
                             return Placement{{320, 240}, 320, 0, i * 60.0f / (n - 1), 0};
                         }}},
                       [](int) { return Noise(2); }));
    set.push_back(Make("blur sigma 1.5", cards, n,
                       {{0,
                         [](int i) {
                             return Placement{{220.0f + 3.0f * i, 240}, 260, 10, 15, 0};
                         }}},
                       [](int) { return tracking_test::Look{2.0, 1.5, 1.0, 0.0, 0, {}}; }));
    set.push_back(Make("noise sigma 8, dim light", cards, n,
                       {{0,
                         [](int i) {
                             return Placement{{320, 240.0f + i}, 260, -10, 0, 20};
                         }}},
                       [](int) { return tracking_test::Look{8.0, 0.0, 0.7, 10.0, 0, {}}; }));
    set.push_back(Make("partial cover (25% of the card)", cards, n,
                       {{0,
                         [](int) {
                             return Placement{{320, 240}, 300, 0, 10, 0};
                         }}},
                       [](int i) {
                           tracking_test::Look l = Noise(2);
                           // The cover slides 4 px a frame, its left edge going from 150 to 386,
                           // so a different part of the card is hidden in each frame while the
                           // card itself stays still.
                           l.occluder = ::cv::Rect(150 + 4 * i, 170, 80, 140);
                           return l;
                       }));
    set.push_back(Make("fast motion 12 px/frame", cards, n,
                       {{0,
                         [](int i) {
                             // The card moves 6 px a frame to the right while swinging 50 px above
                             // and below y = 240. The vertical speed peaks near 15 px a frame and
                             // drops to almost nothing at the turning points.
                             return Placement{
                                 {140.0f + 6.0f * i, 240.0f + 5.0f * std::sin(i * 0.3f) * 10},
                                 220,
                                 0.5f * i,
                                 0,
                                 0};
                         }}},
                       [](int) { return Noise(2); }));
    return set;
}

// [SECTION] running a tracker over a sequence

struct Accuracy {
    std::vector<double> errors;  // largest corner error per frame where the card was found
    // Counts cards and not frames: a frame with two cards in view adds 2.
    size_t inView = 0;
    size_t found = 0;
};

// Feeds the frames in order, since the tracker carries its state from one to the next, and adds to
// the given totals. Frames without any truth are still processed, so the tracker sees the whole
// sequence.
void Track(const Sequence& sequence, ImageTargetTracker& tracker, Accuracy& accuracy) {
    for (const Frame& frame : sequence.frames) {
        const auto report = tracker.Process(frame.image, frame.seconds);
        for (const auto& [card, truth] : frame.truth) {
            ++accuracy.inView;
            for (const auto& target : report.targets) {
                // A held target does not count as found and adds no error, so bridging a gap with
                // a held pose cannot raise the success rate.
                if (target.target == card && !target.held) {
                    ++accuracy.found;
                    accuracy.errors.push_back(tracking_test::CornerError(target.corners, truth));
                }
            }
        }
    }
}

// Records the virtual camera's output as a Sequence, so it can be replayed to several trackers. If
// the camera does not open, the result has its name but no frames.
Sequence VirtualSequence(const Cards& cards, tracking::cv::VirtualMotion motion, int count,
                         bool both) {
    tracking::cv::VirtualCameraOptions options;
    options.motion = motion;
    options.frameCount = count;
    // The name given here comes back as truth.target and is compared again below, so both places
    // must use the same text.
    options.cardImages = {{"trex", cards.images[0]}};
    if (both) {
        options.cardImages.push_back({"spinosaurus", cards.images[1]});
    }
    tracking::cv::VirtualCameraSource source(options);
    std::string error;
    Sequence sequence{std::string("virtual camera, ") + tracking::cv::VirtualMotionName(motion),
                      {}};
    if (!source.Open(error)) {
        std::fprintf(stderr, "virtual camera: %s\n", error.c_str());
        return sequence;
    }
    tracking::cv::CameraFrame camera;
    while (source.Read(camera)) {
        Frame frame;
        // Copying a cv::Mat only shares its pixels. As camera is reused for every Read(), the
        // clone gives each stored frame pixels of its own.
        frame.image = camera.image.clone();
        frame.seconds = camera.seconds;
        for (const auto& truth : camera.truth) {
            // Cards out of view are left out of the truth, so the tracker is not charged for
            // failing to find them.
            if (truth.visible) {
                frame.truth.emplace_back(truth.target == "trex" ? 0 : 1, truth.corners);
            }
        }
        sequence.frames.push_back(std::move(frame));
    }
    return sequence;
}

// Measures how much each corner scatters around its own mean, averaged over the four corners. A
// constant offset from the true position does not show up. The sequence must show one motionless
// card, because only the first reported target is read.
double StaticJitter(const Sequence& sequence, const Cards& cards, bool smooth) {
    ImageTargetTracker tracker;
    tracker.SetTargets(cards.models);
    tracker.SetOption(TrackingOption::MultiTarget);
    tracker.SetJitterReduction(smooth);
    std::vector<std::vector<::cv::Point2f>> corners(4);
    for (size_t f = 0; f < sequence.frames.size(); ++f) {
        const auto report = tracker.Process(sequence.frames[f].image, sequence.frames[f].seconds);
        // Skips the first 10 frames so that start-up does not count as jitter; a 70-frame sequence
        // leaves at most 60 samples per corner.
        if (f < 10 || report.targets.empty()) {
            continue;
        }
        for (size_t i = 0; i < 4; ++i) {
            corners[i].push_back(report.targets[0].corners[i]);
        }
    }
    double sum = 0.0;
    for (const auto& c : corners) {
        ::cv::Scalar mean, deviation;
        ::cv::meanStdDev(c, mean, deviation);
        // OpenCV treats the points as two channels, so deviation[0] is the spread in x and
        // deviation[1] in y. Spreads of 0.03 and 0.04 px combine to 0.05 px.
        sum += std::hypot(deviation[0], deviation[1]);
    }
    return sum / 4.0;
}

// [SECTION] the report

struct Row {
    std::string metric;
    double value;
    std::string goal;
    int met;  // 1 yes, 0 no, -1 no goal
};

// Filled through Add() during the whole run and printed by main() at the end, in the order of the
// calls.
std::vector<Row> rows;

// The goal text is only printed; check alone decides, so the two must be edited together. Without
// a check the row is informational and cannot affect the exit code. A NaN value fails the
// comparisons used here and is reported as missed.
void Add(const std::string& metric, double value, const std::string& goal = "",
         std::function<bool(double)> check = {}) {
    rows.push_back({metric, value, goal, check ? (check(value) ? 1 : 0) : -1});
}

}  // namespace

// Only the first argument is examined; anything other than the help and version options starts the
// full run. Options are handled before any image is loaded.
int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts(
            "usage: morvanta-tracking-bench\n\nMeasures the image target tracker's accuracy "
            "and speed on synthetic sequences,\nthe virtual camera and OpenCV's sample "
            "photographs, on one core at 640x480, and\nprints a table with the goals. Exit "
            "code 1 when a goal is missed.");
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("morvanta-tracking-bench %s\n", engine::build::VERSION);
        return 0;
    }
    ::cv::setNumThreads(1);
    const Cards cards = LoadCards();

    // Accuracy on the synthetic set, smoothing off (it would only add lag to the comparison).
    std::printf("%-44s %8s %8s %8s %8s\n", "synthetic sequence (60 frames each)", "found", "median",
                "p95", "max");
    // Pools the raw errors of all sequences, so the summary percentiles are taken over single
    // measurements and not over the medians of the sequences.
    Accuracy all;
    for (const Sequence& sequence : SyntheticSet(cards)) {
        // A new tracker for each sequence makes it start cold, with no pose or timing left over
        // from the one before.
        ImageTargetTracker tracker;
        tracker.SetTargets(cards.models);
        tracker.SetOption(TrackingOption::MultiTarget);
        Accuracy accuracy;
        Track(sequence, tracker, accuracy);
        std::printf("%-44s %7.1f%% %8.3f %8.3f %8.3f\n", sequence.name.c_str(),
                    100.0 * accuracy.found / accuracy.inView, Percentile(accuracy.errors, 0.5),
                    Percentile(accuracy.errors, 0.95), Percentile(accuracy.errors, 1.0));
        all.errors.insert(all.errors.end(), accuracy.errors.begin(), accuracy.errors.end());
        all.inView += accuracy.inView;
        all.found += accuracy.found;
    }
    Add("synthetic: corner error median (px)", Percentile(all.errors, 0.5), "<= 0.5",
        [](double v) { return v <= 0.5; });
    Add("synthetic: corner error 95th percentile (px)", Percentile(all.errors, 0.95));
    // The seven sequences give 7 * 60 = 420 cards in view, so at least 416 must be within 3 px:
    // 416 / 420 is 99.05 %, while 415 / 420 is 98.81 %.
    Add("synthetic: frames within 3 px (%)", 100.0 * Share(all.errors, 3.0, all.inView), ">= 99",
        [](double v) { return v >= 99.0; });
    Add("synthetic: success rate at 5 px (%)", 100.0 * Share(all.errors, 5.0, all.inView));

    // The virtual camera (both cards, all its motions mixed, light changes, motion blur).
    {
        const Sequence tour = VirtualSequence(cards, tracking::cv::VirtualMotion::Tour, 300, true);
        ImageTargetTracker tracker;
        tracker.SetTargets(cards.models);
        tracker.SetOption(TrackingOption::MultiTarget);
        Accuracy accuracy;
        Track(tour, tracker, accuracy);
        // The three tour rows have no goal and are there for information only.
        Add("virtual camera tour: corner error median (px)", Percentile(accuracy.errors, 0.5));
        Add("virtual camera tour: corner error 95th pct (px)", Percentile(accuracy.errors, 0.95));
        Add("virtual camera tour: success rate at 5 px (%)",
            100.0 * Share(accuracy.errors, 5.0, accuracy.inView));
    }

    // Real photographs.
    const std::string samples = MORVANTA_OPENCV_SAMPLES_DIR;
    {
        const ::cv::Mat graf1 = ::cv::imread(samples + "/graf1.png", ::cv::IMREAD_GRAYSCALE);
        const ::cv::Mat graf3 = ::cv::imread(samples + "/graf3.png", ::cv::IMREAD_GRAYSCALE);
        ::cv::FileStorage file(samples + "/H1to3p.xml", ::cv::FileStorage::READ);
        ::cv::Mat truth;
        if (file.isOpened()) {
            file["H13"] >> truth;
        }
        // All three files are needed. If one is missing, a message goes to stderr and the row is
        // left out, so its goal is not judged.
        if (!graf1.empty() && !graf3.empty() && !truth.empty()) {
            const TargetModel model(tracking_test::BuildTarget(graf1, "graf"), "graf");
            const auto found = tracking::cv::TargetDetector().Detect(graf3, {&model});
            // Stays NaN when the target is not detected, which turns the row into a missed goal
            // instead of dropping it.
            double mean = std::nan("");
            if (!found.empty()) {
                const auto expected = tracking_test::Corners(::cv::Matx33d(truth), graf1.size());
                // The detector's homography starts from the model's reference image and not from
                // graf1. Applying CardToReference first makes the product map graf1 pixels to
                // graf3, the same mapping as the published truth, so the corners can be compared.
                const auto actual =
                    tracking_test::Corners(found[0].homography * tracking_test::CardToReference(
                                                                     graf1.size(), model.Data()),
                                           graf1.size());
                mean = 0.0;
                for (size_t i = 0; i < 4; ++i) {
                    // Adds a quarter of each corner's distance, giving the mean; distances of 1,
                    // 1, 2 and 2 px give 1.5.
                    mean +=
                        std::hypot(expected[i].x - actual[i].x, expected[i].y - actual[i].y) / 4;
                }
            }
            Add("graf1 -> graf3: mean corner error (px)", mean, "<= 1.5",
                [](double v) { return v <= 1.5; });
        } else {
            std::fprintf(stderr, "graf1/graf3/H1to3p not found in %s\n", samples.c_str());
        }
        const ::cv::Mat box = ::cv::imread(samples + "/box.png", ::cv::IMREAD_GRAYSCALE);
        const ::cv::Mat scene = ::cv::imread(samples + "/box_in_scene.png", ::cv::IMREAD_GRAYSCALE);
        if (!box.empty() && !scene.empty()) {
            const TargetModel model(tracking_test::BuildTarget(box, "box"), "box");
            const auto found = tracking::cv::TargetDetector().Detect(scene, {&model});
            Add("box in box_in_scene: found (1/0)", found.empty() ? 0.0 : 1.0, "1",
                [](double v) { return v == 1.0; });
            // The detail rows need a first result to read; the found row above is added either
            // way.
            if (!found.empty()) {
                Add("box in box_in_scene: RANSAC inliers", found[0].inliers);
                Add("box in box_in_scene: similarity after refinement", found[0].similarity);
            }
        }
    }

    // Static jitter.
    {
        // The placement is constant and only the seed differs between frames, so any movement of
        // the reported corners comes from image noise.
        const Sequence still = Make("still", cards, 70,
                                    {{0,
                                      [](int) {
                                          return Placement{{320, 240}, 240, 12, 25, 0};
                                      }}},
                                    [](int) { return Noise(3); });
        Add("static jitter, filter off (px)", StaticJitter(still, cards, false));
        Add("static jitter, filter on (px)", StaticJitter(still, cards, true), "<= 0.1",
            [](double v) { return v <= 0.1; });
        // Shows one card only, because StaticJitter() reads just the first target of each report.
        const Sequence virtualStill =
            VirtualSequence(cards, tracking::cv::VirtualMotion::Static, 90, false);
        Add("virtual camera static jitter, filter off (px)",
            StaticJitter(virtualStill, cards, false));
        Add("virtual camera static jitter, filter on (px)", StaticJitter(virtualStill, cards, true),
            "<= 0.1", [](double v) { return v <= 0.1; });
    }

    // Speed on one core: one card, then both cards, moving; baseline: detection on every frame.
    auto moving = [&](bool both) {
        // The centres start 290 px apart and end 67.5 px apart at frame 89 (313.5 and 381). That
        // is less than the cards' sizes, so with both shown they come to overlap in the later
        // frames.
        std::vector<std::pair<size_t, PlacementAt>> shown = {
            {0, [](int i) {
                 return Placement{{180.0f + 1.5f * i, 240}, 230, 0.5f * i, 10, 0};
             }}};
        if (both) {
            shown.push_back({1, [](int i) {
                                 return Placement{{470.0f - 1.0f * i, 250}, 210, -0.4f * i, 0, 15};
                             }});
        }
        return Make(both ? "two cards" : "one card", cards, 90, shown,
                    [](int) { return Noise(2); });
    };
    // The passes are repeated in turn (one card, two cards, baseline) and the medians taken over
    // all rounds, so that a change of load on the shared machine during one pass does not tilt
    // the ratios.
    constexpr int ROUNDS = 3;
    const Sequence oneCard = moving(false), twoCards = moving(true);
    std::vector<double> trackOne, trackTwo, baseline, detect;
    int fallbacksOne = 0, fallbacksTwo = 0, coveredOne = 0, coveredTwo = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        for (bool both : {false, true}) {
            // Rebuilt for every pass, so each one includes the same cold start and no round
            // profits from an earlier one.
            ImageTargetTracker tracker;
            tracker.SetTargets(cards.models);
            tracker.SetOption(TrackingOption::MultiTarget);
            tracker.SetJitterReduction(true);
            for (const Frame& frame : (both ? twoCards : oneCard).frames) {
                const auto report = tracker.Process(frame.image, frame.seconds);
                // Every round replays the same frames, so counting only in the first keeps the
                // figures per 90 frames, as the row names say.
                if (round == 0) {
                    (both ? fallbacksTwo : fallbacksOne) += report.flowFallbacks;
                    (both ? coveredTwo : coveredOne) += report.coveredRefinements;
                }
                // Takes only frames where no detection ran and every expected card was reported.
                // Otherwise detection time, or the lower cost of following fewer cards, would
                // distort the tracking median.
                if (!report.detectionRan && report.targets.size() == (both ? 2u : 1u)) {
                    (both ? trackTwo : trackOne).push_back(report.totalMs);
                }
            }
        }
        ImageTargetTracker tracker;
        tracker.SetTargets(cards.models);
        tracker.SetOption(TrackingOption::MultiTarget);
        tracker.SetJitterReduction(true);
        for (const Frame& frame : oneCard.frames) {
            // Dropping the state before each frame forces a detection every time, which is what
            // makes this pass the baseline.
            tracker.Reset();
            const auto report = tracker.Process(frame.image, frame.seconds);
            baseline.push_back(report.totalMs);
            // The detection step alone, for the cold-detection row; the baseline list above holds
            // the time of the whole Process() call.
            detect.push_back(report.detectMs);
        }
    }
    Add("one card: optical-flow fallbacks in 90 frames", fallbacksOne);
    Add("one card: covered-card refinements in 90 frames", coveredOne);
    Add("two cards: optical-flow fallbacks in 90 frames", fallbacksTwo);
    Add("two cards: covered-card refinements in 90 frames", coveredTwo);
    // If no frame qualified, this is NaN, and so are both ratios built on it; the goals that
    // depend on it are then missed.
    const double trackingOne = Percentile(trackOne, 0.5);
    const double trackingTwo = Percentile(trackTwo, 0.5);
    const double baselineOne = Percentile(baseline, 0.5);
    const double coldDetect = Percentile(detect, 0.5);
    Add("tracking, one card: ms per frame (median)", trackingOne, "<= 2",
        [](double v) { return v <= 2.0; });
    Add("baseline (detect every frame), one card: ms", baselineOne);
    // For example, a 12 ms baseline against 1.5 ms of tracking gives 8, which just meets the goal.
    Add("baseline / tracking (x)", baselineOne / trackingOne, ">= 8",
        [](double v) { return v >= 8.0; });
    Add("cold detection, 2 targets loaded: ms (median)", coldDetect, "<= 15",
        [](double v) { return v <= 15.0; });
    Add("tracking, two cards: ms per frame (median)", trackingTwo, "<= 4 (2 per target)",
        [](double v) { return v <= 4.0; });
    Add("two cards / one card cost (x)", trackingTwo / trackingOne, "<= 1.6",
        [](double v) { return v <= 1.6; });

    // Cold detection with 8 targets loaded (6 more synthetic cards).
    {
        // Appending to the copy leaves cards unchanged. The extra models follow the two real ones,
        // so those keep indices 0 and 1, and images gets no matching entries because the extra
        // cards are never drawn.
        Cards eight = cards;
        for (int i = 0; i < 6; ++i) {
            eight.models.push_back(std::make_shared<const TargetModel>(
                tracking_test::BuildTarget(tracking_test::MakeCard(500 + i, {1000, 700}),
                                           "extra" + std::to_string(i)),
                "extra" + std::to_string(i)));
        }
        const Sequence sequence = moving(true);
        ImageTargetTracker tracker;
        tracker.SetTargets(eight.models);
        tracker.SetOption(TrackingOption::MultiTarget);
        std::vector<double> detect;
        size_t found = 0;
        // Uses every third frame, 30 of the 90, each one from a cold start.
        for (size_t f = 0; f < sequence.frames.size(); f += 3) {
            tracker.Reset();
            const auto report =
                tracker.Process(sequence.frames[f].image, sequence.frames[f].seconds);
            detect.push_back(report.detectMs);
            found += report.targets.size();
        }
        Add("cold detection, 8 targets loaded: ms (median)", Percentile(detect, 0.5));
        // Over 30 frames the goal needs 60 reported targets: 59 / 30 is 1.967 and fails. The limit
        // sits slightly under 2 to leave room for rounding.
        Add("cold detection, 8 loaded: cards found per frame",
            static_cast<double>(found) / detect.size(), "2", [](double v) { return v >= 1.99; });
    }

    std::printf("\n%-50s %10s  %-20s %s\n", "metric", "value", "goal", "met");
    bool allMet = true;
    for (const Row& row : rows) {
        std::printf("%-50s %10.3f  %-20s %s\n", row.metric.c_str(), row.value, row.goal.c_str(),
                    row.met < 0 ? "" : (row.met ? "yes" : "NO"));
        // Rows without a goal hold -1 and pass here; only a 0 makes the exit code 1.
        allMet = allMet && row.met != 0;
    }
    return allMet ? 0 : 1;
}
