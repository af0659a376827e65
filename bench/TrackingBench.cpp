// morvanta-tracking-bench: accuracy and speed of the image target tracker.
//
// Synthetic sequences with ground truth (scale, rotation, tilt, blur, noise, partial cover, fast
// motion), sequences that behave like a real handheld camera (motion blur, rolling shutter,
// defocus, exposure steps, JPEG, a dim print, glare, a long one for drift), the virtual camera,
// the real photographs of OpenCV's sample data and, when given, a real video with a reference made
// by a slow method (RealVideo.h); timings on one core at 640x480 against a baseline measured in
// the same run (detection on every frame). Prints one table; exit code 1 when a goal is missed.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

#include "CameraLikeSequences.h"
#include "RealVideo.h"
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

// The placements in this bench are written in this frame's pixels, with {320, 240} as its centre
// and 640 as the full width, so another size here would shift what the sequences show.
const ::cv::Size kFrame(640, 480);
// --per-frame: the real video's and camera-like sequences' errors frame by frame too.
bool perFrame = false;
// --sequence: only the camera-like sequences whose name holds this text (empty: all).
std::string sequenceFilter;

// [SECTION] statistics

double Percentile(std::vector<double> v, double p) {
    // NaN stands for "nothing measured". It is printed as such and fails a goal's check, because
    // comparing NaN with a limit gives false.
    if (v.empty()) {
        return std::nan("");
    }
    std::sort(v.begin(), v.end());
    // The rank may fall between two sorted samples, and the result is then interpolated. For four
    // values and p = 0.5, at is 1.5, so the result lies halfway between v[1] and v[2]. With p =
    // 1.0 the result is the maximum, which is how the "max" and "largest" figures are obtained.
    const double at = p * (v.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    // The clamp keeps hi inside the vector when lo is already the last index, as for p = 1.0 or a
    // single sample.
    const size_t hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (at - lo);
}

// An empty vector gives 0 here, not the NaN that Percentile gives, because the divisor is raised
// to at least 1.
double Mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / std::max<size_t>(1, v.size());
}

// Divides by total and not by v.size(), so that frames without an error, where the card was not
// found, count as misses. With 100 frames in view, 90 found and all 90 within the limit, the share
// is 0.9. The result is a fraction; callers multiply it by 100.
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
    // Handed to the tracker as the frame's time, so it has to rise from frame to frame as real
    // time would.
    double seconds = 0.0;
    // The card number is an index into Cards::images and Cards::models, and Track compares it with
    // the target number in the tracker's report.
    std::vector<std::pair<size_t, Quad>> truth;  // (card, corners) of the cards in view
};

struct Sequence {
    std::string name;
    std::vector<Frame> frames;
};

// Images and models are matched by index: trex is 0 and spinosaurus 1. Models may be the longer
// list, as in the test with eight loaded targets, which appends models that no frame shows.
struct Cards {
    std::vector<::cv::Mat> images;
    std::vector<std::shared_ptr<const TargetModel>> models;
};

// A missing card image does not end the run. A generated card of 1000 x 700 takes its place with a
// message on stderr, so the figures of such a run belong to other pictures and do not compare with
// those of the shipped cards.
Cards LoadCards() {
    Cards cards;
    const char* names[2] = {"trex", "spinosaurus"};
    const std::string assets = engine::ShippedFiles::AssetsFolder().string();
    for (int i = 0; i < 2; ++i) {
        ::cv::Mat image =
            ::cv::imread(assets + "/cards/" + names[i] + "_card.png", ::cv::IMREAD_COLOR);
        if (image.empty()) {
            std::fprintf(stderr, "card image of %s not found in %s/cards; using a synthetic card\n",
                         names[i], assets.c_str());
            image = tracking_test::MakeCard(100 + i, {1000, 700});
        }
        // The image as loaded is kept beside the model built from it, because the sequences are
        // drawn from the image while the tracker is given only the model.
        cards.images.push_back(image);
        cards.models.push_back(std::make_shared<const TargetModel>(
            tracking_test::BuildTarget(image, names[i]), "target-" + std::to_string(i)));
    }
    return cards;
}

using PlacementAt = std::function<Placement(int)>;

// Draws count frames over one desk background. The placement function of each shown card is asked
// for frame i, and the homography made from it serves both for drawing the card and for computing
// its true corners, so the truth matches the drawn image by construction. The look function gives
// noise, blur, light and cover for the same frame number.
Sequence Make(const std::string& name, const Cards& cards, int count,
              const std::vector<std::pair<size_t, PlacementAt>>& shown,
              std::function<tracking_test::Look(int)> look) {
    Sequence sequence{name, {}};
    const ::cv::Mat desk = tracking_test::MakeDesk(9, kFrame);
    for (int i = 0; i < count; ++i) {
        std::vector<tracking_test::DrawnCard> drawn;
        Frame frame;
        frame.seconds = i / 30.0;
        for (const auto& [card, at] : shown) {
            const ::cv::Mat& image = cards.images[card];
            const ::cv::Matx33d h = tracking_test::PlacementHomography(image.size(), kFrame, at(i));
            // Holds a pointer to the image inside cards, not a copy. The list is used up by Render
            // within the same turn of the loop, while cards is still alive.
            drawn.push_back({&image, h});
            frame.truth.emplace_back(card, tracking_test::Corners(h, image.size()));
        }
        tracking_test::Look l = look(i);
        // Replaces whatever seed the look came with. The noise then differs from frame to frame
        // but is the same in each run of the bench: frame 2 of "still" gets 2 * 7 + 5 = 19.
        // Renaming a sequence to a name of another length changes its noise, and with it its
        // figures slightly.
        l.seed = static_cast<uint64_t>(i) * 7 + name.size();
        frame.image = tracking_test::Render(desk, drawn, l);
        sequence.frames.push_back(std::move(frame));
    }
    return sequence;
}

// The members are filled by position, so a change to the order of Look's members would silently
// alter this and the other looks written out in SyntheticSet.
tracking_test::Look Noise(double sigma) {
    return {sigma, 0.0, 1.0, 0.0, 0, {}};
}

// Seven sequences that each stress one difficulty on card 0 alone. The second card never appears,
// though the tracker that runs over them has both loaded.
std::vector<Sequence> SyntheticSet(const Cards& cards) {
    std::vector<Sequence> set;
    const int n = 60;
    set.push_back(Make("scale 1/5 to full width", cards, n,
                       {{0,
                         [](int i) {
                             // The size grows from 128 pixels, a fifth of the 640 pixel frame, by
                             // 8 a frame to 600 in frame 59.
                             return Placement{{320, 240}, 128.0f + 8.0f * i, 5, 0, 0};
                         }}},
                       [](int) { return Noise(2); }));
    set.push_back(Make("in-plane rotation 0-354 deg", cards, n,
                       {{0,
                         [](int i) {
                             // Steps of 6 degrees reach 354 in frame 59, so the turn passes
                             // through all quadrants without repeating its first pose.
                             return Placement{{320, 240}, 280, 6.0f * i, 0, 0};
                         }}},
                       [](int) { return Noise(2); }));
    set.push_back(Make("tilt 0-60 deg", cards, n,
                       {{0,
                         [](int i) {
                             // Dividing by n - 1 and not by n makes the last frame, i = 59, land
                             // on exactly 60 degrees.
                             return Placement{{320, 240}, 320, 0, i * 60.0f / (n - 1), 0};
                         }}},
                       [](int) { return Noise(2); }));
    set.push_back(Make("blur sigma 1.5", cards, n,
                       {{0,
                         [](int i) {
                             // The card slides 3 pixels a frame, from x = 220 to x = 397, so that
                             // the blurred frames need real tracking and not just a pose that
                             // stays put.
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
                           // The cover slides 4 pixels a frame across the resting card, its left
                           // edge going from x = 150 to x = 386. The part that is hidden thus
                           // changes all the time, while the true pose stays the same.
                           l.occluder = ::cv::Rect(150 + 4 * i, 170, 80, 140);
                           return l;
                       }));
    set.push_back(Make("fast motion 12 px/frame", cards, n,
                       {{0,
                         [](int i) {
                             // The card moves 6 pixels a frame sideways and swings up and down by
                             // 50 pixels. The swing's speed peaks at 50 * 0.3 = 15 pixels a frame,
                             // so the whole speed lies between about 6 and 16 pixels a frame, with
                             // a root mean square near 12.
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
    // Counts cards, not frames: a frame that shows two cards adds two. It is the total that Share
    // needs so that misses weigh in.
    size_t inView = 0;
    size_t found = 0;
};

// Feeds the frames in order to a tracker that keeps its state between them, so callers pass a
// fresh tracker for each sequence. The counts are added to what accuracy already holds. A report
// of a card without truth in the frame adds nothing.
void Track(const Sequence& sequence, ImageTargetTracker& tracker, Accuracy& accuracy) {
    for (const Frame& frame : sequence.frames) {
        const auto report = tracker.Process(frame.image, frame.seconds);
        for (const auto& [card, truth] : frame.truth) {
            ++accuracy.inView;
            for (const auto& target : report.targets) {
                // A held target is one the tracker reports without having found it in this frame,
                // so it counts as a miss, the same as no report at all.
                if (target.target == card && !target.held) {
                    ++accuracy.found;
                    accuracy.errors.push_back(tracking_test::CornerError(target.corners, truth));
                }
            }
        }
    }
}

// Reads the whole virtual camera stream into memory, so that the same frames can be run through
// several trackers. When the source does not open, the sequence comes back without frames and the
// reason goes to stderr.
Sequence VirtualSequence(const Cards& cards, tracking::cv::VirtualMotion motion, int count,
                         bool both) {
    tracking::cv::VirtualCameraOptions options;
    options.motion = motion;
    options.frameCount = count;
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
        // The same CameraFrame is passed to each Read. A plain Mat copy would share its pixels, so
        // the clone keeps stored frames from changing when the next one arrives.
        frame.image = camera.image.clone();
        frame.seconds = camera.seconds;
        for (const auto& truth : camera.truth) {
            if (truth.visible) {
                // Turns the camera's target name into the index used by Cards, which follows the
                // order in LoadCards. Cards that are not visible get no truth and therefore do not
                // count as in view.
                frame.truth.emplace_back(truth.target == "trex" ? 0 : 1, truth.corners);
            }
        }
        sequence.frames.push_back(std::move(frame));
    }
    return sequence;
}

// Measures how much the reported corners tremble while the card rests: the spread of each corner
// around its own mean, averaged over the four corners. A constant offset from the truth does not
// show here, so this says nothing about accuracy.
double StaticJitter(const Sequence& sequence, const Cards& cards, bool smooth) {
    ImageTargetTracker tracker;
    tracker.SetTargets(cards.models);
    tracker.SetOption(TrackingOption::MultiTarget);
    tracker.SetJitterReduction(smooth);
    std::vector<std::vector<::cv::Point2f>> corners(4);
    for (size_t f = 0; f < sequence.frames.size(); ++f) {
        const auto report = tracker.Process(sequence.frames[f].image, sequence.frames[f].seconds);
        // The first ten frames are left out so that detection and the start of the smoothing do
        // not count as jitter. Frames without a target are skipped too. The first target is taken
        // without looking at its number, which relies on the sequence showing a single card.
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
        // The points have two channels, so deviation holds the spread in x and in y. Spreads of
        // 0.03 and 0.04 pixels give 0.05 for this corner.
        sum += std::hypot(deviation[0], deviation[1]);
    }
    return sum / 4.0;
}

// [SECTION] camera-like sequences and the real video

// Accuracy of one run over frames with one card: errors of the frames where it was found, the
// frames it was not found in (lost), and the time per frame.
struct Run {
    std::vector<double> errors;  // per frame in view and found, in frame order
    std::vector<int> frames;     // the frame of each error
    // Runner::Step either stores an error or counts the frame as lost, so inView equals
    // errors.size() + lost, and errors[i] always belongs to frame frames[i], not to frame i.
    size_t inView = 0;
    size_t lost = 0;
    std::vector<double> ms;
    int motionBlurred = 0, torn = 0, flowFallbacks = 0, covered = 0;  // frames handled so
    std::vector<double> motion;  // how far the card truly moves around each frame, px a frame
    size_t stillEnds = 0;  // frames at either end at the very same still pose (0: not so made)
    std::vector<int> flowFrames;  // frames the optical flow was needed in
};

// Drift as its goal reads: the median error of a sequence's last quarter over that of its first.
double Drift(const Run& run, size_t count) {
    // The quarters are cut by frame number, not by position in errors, so lost frames do not move
    // the borders. With 90 frames, 90 / 4 is 22: the first quarter is frames 0 to 21 and the last
    // one frames 68 to 89. A quarter without any found frame makes the ratio NaN.
    std::vector<double> first, last;
    for (size_t i = 0; i < run.errors.size(); ++i) {
        const size_t f = static_cast<size_t>(run.frames[i]);
        if (f < count / 4) {
            first.push_back(run.errors[i]);
        } else if (f >= count - count / 4) {
            last.push_back(run.errors[i]);
        }
    }
    return Percentile(last, 0.5) / Percentile(first, 0.5);
}

// Drift on like frames: each frame of the second half beside the frames of the first half that
// move about as fast (within 30 %, or half a pixel a frame, of its motion; at least two of
// them): the median error of those late frames over the median of their matches' medians. A
// faster, more blurred late part of a sequence does not count as drift. NaN when fewer than
// three late frames have matches.
double LikeDrift(const Run& run, size_t count) {
    // Spreads the errors out to one slot per frame, with NaN marking the lost ones, so that a
    // frame's error and its motion can be looked up by the same number.
    std::vector<double> error(count, std::nan(""));
    for (size_t i = 0; i < run.errors.size(); ++i) {
        error[static_cast<size_t>(run.frames[i])] = run.errors[i];
    }
    std::vector<double> late, early;
    // The bound on motion.size() also covers the inner loop, since g stays below count / 2 and so
    // below f.
    for (size_t f = count / 2; f < count && f < run.motion.size(); ++f) {
        if (std::isnan(error[f])) {
            continue;
        }
        std::vector<double> like;
        for (size_t g = 0; g < count / 2; ++g) {
            // The tolerance depends on the late frame's speed. At 10 pixels a frame it is 3, so
            // early frames from 7 to 13 match. At 1 pixel a frame, 30 % would be only 0.3, so the
            // floor of 0.5 applies and frames from 0.5 to 1.5 match.
            if (!std::isnan(error[g]) &&
                std::abs(run.motion[g] - run.motion[f]) <= std::max(0.3 * run.motion[f], 0.5)) {
                like.push_back(error[g]);
            }
        }
        if (like.size() >= 2) {
            late.push_back(error[f]);
            early.push_back(Percentile(like, 0.5));
        }
    }
    if (late.size() < 3) {
        return std::nan("");
    }
    return Percentile(late, 0.5) / Percentile(early, 0.5);
}

// For a sequence that ends at the very same still pose it starts at: the median error of its
// last still frames over that of its first (NaN when it is not made so).
double ReturnDrift(const Run& run, size_t count) {
    // Runs made by TrackOne leave stillEnds at 0 and stop here, and the table shows a dash for
    // them. Only LongSequences passes a number of still frames.
    if (run.stillEnds == 0) {
        return std::nan("");
    }
    std::vector<double> first, last;
    for (size_t i = 0; i < run.errors.size(); ++i) {
        const size_t f = static_cast<size_t>(run.frames[i]);
        if (f < run.stillEnds) {
            first.push_back(run.errors[i]);
        } else if (f >= count - run.stillEnds) {
            // The frames between the two still stretches are ignored. The pose is the same at both
            // ends, so a ratio above 1 comes from what the tracker carried along and not from a
            // harder view.
            last.push_back(run.errors[i]);
        }
    }
    return Percentile(last, 0.5) / Percentile(first, 0.5);
}

// The tracker as configured for one column of the tables.
struct Column {
    // Printed as the heading above this column's cells and in the summary lines, while settings is
    // what tells the columns apart in behaviour.
    std::string name;
    ImageTargetTracker::Settings settings;
};

// One tracker of one column run frame by frame over one card's frames.
class Runner {
public:
    // Only one model is loaded, so the first reported target can only be the card in question, and
    // Step needs no check of its number. The settings have to go in at construction; targets,
    // option and smoothing are set afterwards and before the first Step.
    Runner(const std::shared_ptr<const TargetModel>& model, const Column& column, bool smooth)
        : _tracker(column.settings) {
        _tracker.SetTargets({model});
        _tracker.SetOption(TrackingOption::Normal);
        _tracker.SetJitterReduction(smooth);
    }
    // Takes the next frame of the sequence. The tracker builds on the frames before, so the calls
    // must come in order and without gaps, and a Runner serves one run only.
    void Step(const ::cv::Mat& image, const Quad& truth, double seconds) {
        const size_t f = _truth.size();
        // Stored before the tracker runs and before the early return for lost frames. The size of
        // _truth is therefore the frame number, and Finish can work out the motion over all
        // frames, found or not.
        _truth.push_back(truth);
        const auto report = _tracker.Process(image, seconds);
        _run.ms.push_back(report.totalMs);
        _run.motionBlurred += report.motionBlurred;
        _run.torn += report.torn;
        _run.flowFallbacks += report.flowFallbacks;
        if (report.flowFallbacks > 0) {
            _run.flowFrames.push_back(static_cast<int>(f));
        }
        _run.covered += report.coveredRefinements;
        // There is no visibility test: sequences run through here must have the card in view in
        // all their frames, or the missing ones are counted as lost.
        ++_run.inView;
        // A held pose is an old one carried on, so it counts as lost and its error is left out of
        // the medians. The time and the counters above were already added, so ms has an entry for
        // lost frames as well.
        if (report.targets.empty() || report.targets[0].held) {
            ++_run.lost;
            return;
        }
        _run.errors.push_back(tracking_test::CornerError(report.targets[0].corners, truth));
        _run.frames.push_back(static_cast<int>(f));
    }
    // To be called after the last Step, since the motion is computed from the truth of the whole
    // sequence. The result is a copy of the collected run.
    Run Finish(size_t stillEnds = 0) {
        _run.motion = real_video::Motion(_truth);
        _run.stillEnds = stillEnds;
        return _run;
    }

private:
    ImageTargetTracker _tracker;
    std::vector<Quad> _truth;
    Run _run;
};

// Runs one fresh tracker over stored frames, where images[f] and truth[f] must belong together.
// The times are made up from the frame number, so frameSeconds has to match the real distance
// between the images. The default suits 30 frames a second.
Run TrackOne(const std::vector<::cv::Mat>& images, const std::vector<Quad>& truth,
             const std::shared_ptr<const TargetModel>& model, const Column& column, bool smooth,
             double frameSeconds = 1.0 / 30.0) {
    Runner runner(model, column, smooth);
    for (size_t f = 0; f < images.size(); ++f) {
        runner.Step(images[f], truth[f], f * frameSeconds);
    }
    return runner.Finish();
}

struct Table {
    static constexpr size_t TITLE = 50;  // width of the rows' names
    std::vector<std::string> lines;
    void Header(const std::string& title, const std::vector<Column>& columns) {
        std::string line = title;
        // The resize pads short titles and cuts long ones at 50 characters, and Add does the same
        // with row names, so the first cell begins at the same place in each line.
        line.resize(TITLE, ' ');
        for (const Column& c : columns) {
            char text[96];
            std::snprintf(text, sizeof text, " | %-59s", c.name.c_str());
            line += text;
        }
        lines.push_back(line);
        line = "";
        line.resize(TITLE, ' ');
        for (size_t i = 0; i < columns.size(); ++i) {
            line += " |  found  in 3px in1.5   median    p95 lost   drift    like  return";
        }
        lines.push_back(line);
    }
    // Writes one row with a cell for each run, in the order of the columns given to Header. The
    // found and within-limit shares are taken of the frames in view, so lost frames lower them.
    // The median and the 95th percentile cover only the found frames, so they have to be read
    // together with the lost count.
    void Add(const std::string& name, const std::vector<Run>& runs, size_t count) {
        std::string line = name;
        line.resize(TITLE, ' ');
        for (const Run& run : runs) {
            char text[160];
            const double found = 100.0 * run.errors.size() / std::max<size_t>(1, run.inView);
            std::snprintf(text, sizeof text, " | %5.1f%% %5.1f%% %5.1f%% %7.3f %7.3f %4zu %6.2fx",
                          found, 100.0 * Share(run.errors, 3.0, run.inView),
                          100.0 * Share(run.errors, 1.5, run.inView), Percentile(run.errors, 0.5),
                          Percentile(run.errors, 0.95), run.lost, Drift(run, count));
            line += text;
            for (double ratio : {LikeDrift(run, count), ReturnDrift(run, count)}) {
                // A ratio that does not apply to the sequence is shown as a dash, eight characters
                // wide like the " %6.2fx" it replaces, so the following cells stay in line.
                if (std::isnan(ratio)) {
                    line += "       -";
                } else {
                    std::snprintf(text, sizeof text, " %6.2fx", ratio);
                    line += text;
                }
            }
        }
        lines.push_back(line);
    }
    void Print() const {
        for (const std::string& line : lines) {
            std::printf("%s\n", line.c_str());
        }
        std::printf("\n");
    }
};

// Each frame's corner error in every column (-1: not found), with the reference's correlation and
// torn rows, for a look at where the misses are.
void PrintPerFrame(const std::string& title, const std::vector<Run>& runs, size_t count,
                   const real_video::Reference* reference, size_t every) {
    std::printf("%s: corner error per frame (px; -1 not found)\n", title.c_str());
    for (size_t f = 0; f < count; ++f) {
        std::printf("  %3zu", f);
        for (const Run& run : runs) {
            // Looks the frame up by its number because errors has no entry for lost frames.
            // Without a match, -1 is printed, which no real distance can be.
            const auto at = std::find(run.frames.begin(), run.frames.end(), static_cast<int>(f));
            std::printf(" %8.3f", at == run.frames.end()
                                      ? -1.0
                                      : run.errors[size_t(at - run.frames.begin())]);
        }
        // The motion comes from the truth, which the runs of one table share, so the first run's
        // values stand for all of them.
        if (!runs.empty() && f < runs[0].motion.size()) {
            std::printf("   moves %6.2f", runs[0].motion[f]);
        }
        // The reference's lists have one entry per frame of the original video, while f counts the
        // frames that were tracked. With every = 3, row 5 is therefore looked up at frame 15.
        if (reference != nullptr) {
            std::printf("   rho %.4f torn rows %d smeared %.2f", reference->rho[f * every],
                        reference->masked[f * every], reference->exposure[f * every]);
        }
        std::printf("\n");
    }
    std::printf("\n");
}

// Every effect of a real camera at once, a little milder each.
camera_like::Effects AllAtOnce() {
    // Shared by CameraLikeSet and CheckReference, so that the combined case means the same in
    // both. Effects not named here keep their defaults. The designators have to follow the order
    // in which the struct declares its members.
    return {.exposure = 0.7,
            .readout = 0.6,
            .defocus = 1.2,
            .exposureSteps = true,
            .jpegQuality = 50,
            .printContrast = 0.6,
            .printLight = 0.7,
            .shake = 2.0};
}

std::vector<camera_like::Sequence> CameraLikeSet(const ::cv::Mat& card) {
    struct Case {
        const char* name;
        camera_like::Effects effects;
        uint64_t seed = 0;  // the hand's path; 0: the next in turn
    };
    const Case cases[] = {
        {"calm hand, exposure 1/60 s", {}},
        {"shaky hand, motion blur", {.exposure = 0.8, .shake = 3.0}},
        {"shaky hand, rolling shutter", {.readout = 0.9, .shake = 3.0}},
        {"defocus (disc radius 2.5 px)", {.defocus = 2.5}},
        {"auto-exposure steps", {.exposureSteps = true}},
        {"JPEG quality 40", {.jpegQuality = 40, .shake = 2.0}},
        {"dim low-contrast print", {.printContrast = 0.3, .printLight = 0.5}},
        {"glare on the card", {.glare = true}},
        {"all of these at once", AllAtOnce()},
        // Like for like with the dim print (its path is that of seed 37, the calm hand's that of
        // 31): the same path at full contrast, and the dim print on the calm hand's path. Its
        // drift belongs to its path's late part, where the card has come closer than its sparse
        // level was chosen for (docs/tracking-benchmark.md, "The dim print's late frames").
        {"dim print's path at full contrast", {}, 37},
        {"dim print on the calm hand's path", {.printContrast = 0.3, .printLight = 0.5}, 31},
    };
    std::vector<camera_like::Sequence> set;
    // The cases without a seed of their own get 31 plus their place in the list: "dim low-contrast
    // print", the seventh, gets 37, and "all of these at once", the ninth, gets 39. The explicit
    // seeds 37 and 31 above and the seeds in CheckReference rely on this, so a new case inserted
    // in the middle would break the pairs.
    uint64_t seed = 31;
    for (const Case& c : cases) {
        if (std::string(c.name).find(sequenceFilter) != std::string::npos) {
            set.push_back(
                camera_like::Make(c.name, card, 90, c.effects, c.seed != 0 ? c.seed : seed));
        }
        // Counted on for cases that the filter drops and for those with their own seed too. A case
        // thus keeps the same hand path whether it runs alone or with the whole set.
        ++seed;
    }
    return set;
}

// Runs every column on the camera-like set and a long calm sequence, and gives each column's
// runs of the moving sequences, smoothing off and on.
void CameraLike(const Cards& cards, const std::vector<Column>& columns,
                std::vector<std::vector<Run>>& smoothOff, std::vector<std::vector<Run>>& smoothOn) {
    Table table;
    table.Header("camera-like sequences (90 frames)", columns);
    std::vector<camera_like::Sequence> set = CameraLikeSet(cards.images[0]);
    camera_like::Effects calm;
    const char* longName = "long and calm (20 s): drift";
    if (std::string(longName).find(sequenceFilter) != std::string::npos) {
        // 600 frames at 30 a second are the 20 seconds in the name. The path's seed is fixed here
        // and does not depend on the list of cases.
        set.push_back(camera_like::Make(longName, cards.images[0], 600, calm, 40));
    }
    // The outer index is the column and the inner one the moving sequence. The caller subtracts
    // smoothOff[c][k] from smoothOn[c][k], so the two lists must be filled in step.
    smoothOff.assign(columns.size(), {});
    smoothOn.assign(columns.size(), {});
    for (const camera_like::Sequence& sequence : set) {
        std::vector<::cv::Mat> images;
        std::vector<Quad> truth;
        for (const camera_like::Frame& frame : sequence.frames) {
            // Copying a Mat copies only its header and shares the pixels, so this list costs
            // little beside the sequence itself. The sequence outlives it.
            images.push_back(frame.image);
            truth.push_back(frame.truth);
        }
        // Smoothing's cost is measured on the moving sequences, not on the long calm one.
        const bool moving = sequence.name != longName;
        std::vector<Run> runs;
        for (size_t c = 0; c < columns.size(); ++c) {
            // The table shows the runs without smoothing only. The smoothed runs are made for the
            // comparison of medians that main prints after the table.
            runs.push_back(TrackOne(images, truth, cards.models[0], columns[c], false));
            if (moving) {
                smoothOff[c].push_back(runs.back());
                smoothOn[c].push_back(TrackOne(images, truth, cards.models[0], columns[c], true));
            }
        }
        table.Add(sequence.name, runs, images.size());
        if (perFrame) {
            PrintPerFrame(sequence.name, runs, images.size(), nullptr, 1);
        }
    }
    table.Print();
}

// One value for each stretch of `seconds` (at 30 frames a second) of `count` frames, each given
// by `of(from, to)` for the frames from `from` to before `to`.
template <typename Of>
std::string OverTime(size_t count, double seconds, const Of& of) {
    // Stretches of 4 s are 120 frames, so 1920 frames give 16 values. The seconds must cover at
    // least one frame, since a stretch of 0 would never move from forward.
    const size_t stretch = static_cast<size_t>(seconds * 30.0);
    std::string out;
    for (size_t from = 0; from < count; from += stretch) {
        // The last stretch may reach past count. That does no harm to the callbacks used here,
        // which only compare frame numbers with the borders. Each value brings its own leading
        // space, which is why the formats that print the result have none before %s.
        out += ' ' + of(from, from + stretch);
    }
    return out;
}

// Median error of each stretch of `seconds` of a run, to see whether the error grows.
std::string ErrorOverTime(const Run& run, size_t count, double seconds) {
    // Only found frames have an error, so a stretch in which the card was lost throughout prints
    // nan.
    return OverTime(count, seconds, [&](size_t from, size_t to) {
        std::vector<double> errors;
        for (size_t i = 0; i < run.errors.size(); ++i) {
            const size_t f = static_cast<size_t>(run.frames[i]);
            if (f >= from && f < to) {
                errors.push_back(run.errors[i]);
            }
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", Percentile(errors, 0.5));
        return std::string(text);
    });
}

// How many of the listed frames fall in each stretch of `seconds`.
std::string CountOverTime(const std::vector<int>& frames, size_t count, double seconds) {
    return OverTime(count, seconds, [&](size_t from, size_t to) {
        return std::to_string(std::count_if(frames.begin(), frames.end(), [&](int f) {
            return static_cast<size_t>(f) >= from && static_cast<size_t>(f) < to;
        }));
    });
}

// Long camera-like sequences (64 s) that end at the very pose they start at, made and tracked
// frame by frame (they are too long to keep).
void LongSequences(const Cards& cards, const std::vector<Column>& columns) {
    struct Case {
        const char* name;
        camera_like::Effects effects;
    };
    const Case cases[] = {
        {"away to small, tilt to 60 deg, and back",
         {.subframes = 4, .path = camera_like::Path::AwayAndBack, .lightChange = 0.4}},
        {"framed print behind glass, around and back",
         {.subframes = 4,
          .path = camera_like::Path::AroundTheFrame,
          .lightChange = 0.3,
          .mat = 0.3,
          .glass = true}},
    };
    // 64 s at 30 frames a second, 1920 frames in all. This is the reason the frames are passed on
    // one by one and not collected as in CameraLike.
    constexpr int COUNT = 64 * 30;
    Table table;
    table.Header("long camera-like sequences (64 s)", columns);
    uint64_t seed = 60;
    for (const Case& c : cases) {
        // Two runners for each column, one per smoothing setting, all fed from the same pass of
        // the generator. The runs therefore see identical images, and the costly drawing is done
        // once per case.
        std::vector<Runner> off, on;
        for (const Column& column : columns) {
            off.emplace_back(cards.models[0], column, false);
            on.emplace_back(cards.models[0], column, true);
        }
        // Generate calls back for each frame in turn, and the runners must be done with the image
        // before the callback returns, as nothing here keeps it. The first case takes seed 60 and
        // the second 61.
        camera_like::Generate(cards.images[0], COUNT, c.effects, seed++,
                              [&](const camera_like::Frame& frame) {
                                  for (size_t k = 0; k < columns.size(); ++k) {
                                      off[k].Step(frame.image, frame.truth, frame.seconds);
                                      on[k].Step(frame.image, frame.truth, frame.seconds);
                                  }
                              });
        // The length of the still stretch at either end, in frames, which ReturnDrift uses to pick
        // the frames to compare.
        const size_t still = static_cast<size_t>(camera_like::StillFrames(c.effects));
        std::vector<Run> offRuns, onRuns;
        for (size_t k = 0; k < columns.size(); ++k) {
            offRuns.push_back(off[k].Finish(still));
            onRuns.push_back(on[k].Finish(still));
        }
        table.Add(std::string(c.name) + ", off", offRuns, COUNT);
        table.Add(std::string(c.name) + ", on", onRuns, COUNT);
        // These details are for the runs without smoothing only, where the error is the
        // alignment's own and has no lag from the filter in it.
        if (perFrame) {
            for (size_t k = 0; k < columns.size(); ++k) {
                std::printf(
                    "%s, %s, smoothing off: median error of each 4 s:%s; frames on swept "
                    "templates %d, torn %d, optical flow %d, refined as covered %d\n",
                    c.name, columns[k].name.c_str(), ErrorOverTime(offRuns[k], COUNT, 4.0).c_str(),
                    offRuns[k].motionBlurred, offRuns[k].torn, offRuns[k].flowFallbacks,
                    offRuns[k].covered);
                std::printf("  optical flow in each 4 s:%s\n",
                            CountOverTime(offRuns[k].flowFrames, COUNT, 4.0).c_str());
            }
        }
    }
    table.Print();
}

// The real video: the card picture made from its reference, tracked as it is and made hard.
struct RealVideo {
    // Set only after frames, reference and both models are there. When it is false the other
    // members may be partly filled and must not be used.
    bool ok = false;
    std::vector<::cv::Mat> frames;
    real_video::Reference reference;
    std::shared_ptr<const TargetModel> model;
    // The card picture made from the best frames of each quarter instead of the best overall.
    std::vector<int> spread;
    std::shared_ptr<const TargetModel> spreadModel;
};

RealVideo LoadRealVideo(const std::string& video, const std::string& referencePath) {
    RealVideo real;
    std::string error;
    if (!real_video::ReadFrames(video, real.frames, error) ||
        !real_video::Read(referencePath, real.reference, error)) {
        std::fprintf(stderr, "real video: %s\n", error.c_str());
        return real;
    }
    // Frames and reference corners are paired by index from here on, so a reference of another
    // length cannot belong to this video and would pair frames with the wrong corners.
    if (real.reference.corners.size() != real.frames.size()) {
        std::fprintf(stderr, "real video: %s has %zu frames, its reference %s %zu\n", video.c_str(),
                     real.frames.size(), referencePath.c_str(), real.reference.corners.size());
        return real;
    }
    // The target is built from the video's own frames, flattened with the reference's corners.
    // Errors are therefore measured against that reference, and both the model and the truth
    // depend on how good it is.
    const ::cv::Mat card = real_video::CardPicture(real.frames, real.reference);
    real.model = std::make_shared<const TargetModel>(
        tracking_test::BuildTarget(card, "postcard", 105.0f), "postcard");
    real.spread = real_video::SpreadFrames(real.reference, 2);
    const ::cv::Mat spread = real_video::CardPicture(real.frames, real.reference, real.spread);
    real.spreadModel = std::make_shared<const TargetModel>(
        tracking_test::BuildTarget(spread, "postcard", 105.0f), "postcard");
    real.ok = true;
    return real;
}

// Every third frame at 320x240, dark, noisy and JPEG-compressed at quality 35.
void MadeHard(const RealVideo& real, std::vector<::cv::Mat>& images, std::vector<Quad>& truth) {
    ::cv::RNG rng(35);
    // Keeps frames 0, 3, 6 and so on. Users of the result must allow for this: the tracker gets
    // 0.1 s between frames, and the lookup into the reference goes in steps of 3.
    for (size_t f = 0; f < real.frames.size(); f += 3) {
        ::cv::Mat small;
        ::cv::resize(real.frames[f], small, {320, 240}, 0, 0, ::cv::INTER_AREA);
        ::cv::Mat dark;
        // Darkened in floating point so that the noise is added before rounding: a grey value of
        // 200 becomes 90 plus noise. Converted to 8 bits first, the weak noise would be rounded
        // twice.
        small.convertTo(dark, CV_32F, 0.45);
        ::cv::Mat noise(dark.size(), CV_32F);
        // The noise has a single channel, so the video's frames must be grey images for the sum
        // below to work. The generator starts from a fixed seed, which makes the result the same
        // in each run.
        rng.fill(noise, ::cv::RNG::NORMAL, 0.0, 3.0);
        dark += noise;
        // The conversion rounds and saturates, so dark pixels that the noise pushed below zero
        // become 0 and do not wrap round to bright ones.
        dark.convertTo(small, CV_8U);
        std::vector<uint8_t> bytes;
        ::cv::imencode(".jpg", small, bytes, {::cv::IMWRITE_JPEG_QUALITY, 35});
        images.push_back(::cv::imdecode(bytes, ::cv::IMREAD_GRAYSCALE));
        // A copy, so that the reference's own corners keep the full-size coordinates the other
        // tables still need.
        Quad q = real.reference.corners[f];
        // Pixel centres lie at whole numbers, so halving a coordinate alone would be off by a
        // quarter pixel: x = 100 becomes (100 + 0.5) * 0.5 - 0.5 = 49.75, not 50. The fixed factor
        // fits frames of 640x480, which the resize to 320x240 halves.
        for (::cv::Point2f& p : q) {
            // Pixel centres as INTER_AREA halving places them.
            p = (p + ::cv::Point2f(0.5f, 0.5f)) * 0.5f - ::cv::Point2f(0.5f, 0.5f);
        }
        truth.push_back(q);
    }
}

void RealVideoTables(const RealVideo& real, const std::vector<Column>& columns) {
    Table table;
    table.Header("real video (postcard, 67 frames)", columns);
    const std::vector<Quad>& truth = real.reference.corners;
    std::vector<Run> off, on, spreadOff, spreadOn;
    // The runs of both card pictures use the same frames and truth, so that differences between
    // the first two rows and the next two come from the picture alone.
    for (const Column& column : columns) {
        off.push_back(TrackOne(real.frames, truth, real.model, column, false));
        on.push_back(TrackOne(real.frames, truth, real.model, column, true));
        spreadOff.push_back(TrackOne(real.frames, truth, real.spreadModel, column, false));
        spreadOn.push_back(TrackOne(real.frames, truth, real.spreadModel, column, true));
    }
    table.Add("postcard, smoothing off", off, real.frames.size());
    table.Add("postcard, smoothing on", on, real.frames.size());
    table.Add("postcard, picture of all quarters, smoothing off", spreadOff, real.frames.size());
    table.Add("postcard, picture of all quarters, smoothing on", spreadOn, real.frames.size());
    std::vector<::cv::Mat> hard;
    std::vector<Quad> hardTruth;
    MadeHard(real, hard, hardTruth);
    std::vector<Run> hardOff, hardOn;
    for (const Column& column : columns) {
        // 0.1 s is three frames at 30 a second, which matches the frames MadeHard leaves out. With
        // the default the card would seem to the tracker to move three times as fast.
        hardOff.push_back(TrackOne(hard, hardTruth, real.model, column, false, 0.1));
        hardOn.push_back(TrackOne(hard, hardTruth, real.model, column, true, 0.1));
    }
    table.Add("postcard made hard, smoothing off", hardOff, hard.size());
    table.Add("postcard made hard, smoothing on", hardOn, hard.size());
    table.Print();
    if (perFrame) {
        PrintPerFrame("postcard, smoothing off", off, real.frames.size(), &real.reference, 1);
        PrintPerFrame("postcard, picture of all quarters, smoothing off", spreadOff,
                      real.frames.size(), &real.reference, 1);
        PrintPerFrame("postcard made hard, smoothing off", hardOff, hard.size(), &real.reference,
                      3);
    }
    // The time and the counters of the full-size video come from the smoothed runs, while those of
    // the hard one come from the runs without smoothing. The smoothing's cost is the difference of
    // the two medians, so a positive number means that smoothing made the error larger.
    for (size_t c = 0; c < columns.size(); ++c) {
        const Run& a = on[c];
        const Run& b = off[c];
        std::printf(
            "real video, %s: %.3f ms a frame (median; mean %.3f), smoothing costs %.3f px of "
            "median; frames aligned on swept templates %d, on one part of a torn frame %d, by "
            "optical flow %d; made hard (320x240): %.3f ms a frame (median; mean %.3f), by optical "
            "flow %d\n",
            columns[c].name.c_str(), Percentile(a.ms, 0.5), Mean(a.ms),
            Percentile(a.errors, 0.5) - Percentile(b.errors, 0.5), a.motionBlurred, a.torn,
            a.flowFallbacks, Percentile(hardOff[c].ms, 0.5), Mean(hardOff[c].ms),
            hardOff[c].flowFallbacks);
    }
    std::printf("\n");
}

// [SECTION] the report

struct Row {
    // One line of the final table. The goal is only text for the reader; met holds what the check
    // decided, and the two are kept in agreement by hand where Add is called.
    std::string metric;
    double value;
    std::string goal;
    int met;  // 1 yes, 0 no, -1 no goal
};

// Filled by Add while main runs and printed at its end, in the order of the calls.
std::vector<Row> rows;

// Without a check the row is for information only and cannot fail the run. With one, a NaN value
// counts as a missed goal, so a measurement that yielded nothing does not pass unnoticed.
void Add(const std::string& metric, double value, const std::string& goal = "",
         std::function<bool(double)> check = {}) {
    rows.push_back({metric, value, goal, check ? (check(value) ? 1 : 0) : -1});
}

constexpr const char* HELP =
    "usage: morvanta-tracking-bench [--real-video VIDEO [--reference CSV]] [--only PART]\n"
    "                               [--per-frame] [--sequence TEXT]\n"
    "       morvanta-tracking-bench --make-reference VIDEO CSV [SHEET.png] [--spread]\n"
    "                                   [--blur-model]\n"
    "\n"
    "Measures the image target tracker's accuracy and speed on synthetic sequences, on\n"
    "sequences that behave like a handheld camera, on the virtual camera and OpenCV's sample\n"
    "photographs, on one core at 640x480, and prints a table with the goals. Exit code 1 when a\n"
    "goal is missed. The real-video and camera-like tables show, in the same run, the tracker\n"
    "without (before) and with (after) clipped samples left out, a veil of glare taken out, the\n"
    "motion extrapolated for templates swept along it, smears looked for after a detection and\n"
    "corners smoothed in a 640-pixel-wide frame's pixels.\n"
    "Their drift columns: 'drift' is the median error of a sequence's last quarter over that of\n"
    "its first; 'like' sets each frame of the second half against the frames of the first half\n"
    "that move about as fast; 'return', for the long sequences, which end at the very pose they\n"
    "start at, is the median error of the last still stretch over that of the first.\n"
    "  --real-video VIDEO  also measure on a real video of one card, against its reference\n"
    "  --reference CSV     that reference (default: bench/data/<VIDEO's name>.reference.csv)\n"
    "  --only PART         only real, camera-like, long (the 64 s sequences) or the rest\n"
    "                      (classic)\n"
    "  --per-frame         also print each frame's corner error of the real video and the\n"
    "                      camera-like sequences\n"
    "  --check-reference   check the reference's method, with and without its blur model, on\n"
    "                      camera-like sequences against their truth (slow)\n"
    "  --sequence TEXT     only the camera-like sequences whose name holds TEXT\n"
    "  --make-reference    make the reference of a real video by the slow method (RealVideo.h),\n"
    "                      with a contact sheet to check it by eye; --spread: its picture from\n"
    "                      the best frames of each quarter; --blur-model: each frame aligned\n"
    "                      last on the picture smeared along its own motion\n";

// Returns the program's exit code. The steps build on each other and stop at the first failure:
// read the frames, find the card's outline in the first one, follow it through the video, write
// the CSV, then draw the sheet if one was asked for.
int MakeReference(const std::string& video, const std::string& csv, const std::string& sheet,
                  const real_video::Method& method) {
    std::vector<::cv::Mat> frames;
    std::string error;
    if (!real_video::ReadFrames(video, frames, error)) {
        std::fprintf(stderr, "morvanta-tracking-bench: %s\n", error.c_str());
        return 1;
    }
    real_video::Quad first;
    // The card's top edge: the outline's side from its topmost corner on, clockwise, unless the
    // card stands more upright (then the side before it).
    if (!real_video::FindOutline(frames[0], 3, first)) {
        std::fprintf(stderr, "morvanta-tracking-bench: no card outline in the first frame\n");
        return 1;
    }
    // The card's size: its longer side 423 pixels, as a postcard's 148 x 105 mm.
    real_video::Reference reference;
    std::string log;
    // 423 comes from 300 * 148 / 105 = 422.9, rounded. The log goes to stderr when the method
    // fails and to stdout when it succeeds.
    if (!real_video::Make(frames, first, {300, 423}, method, reference, log)) {
        std::fprintf(stderr, "morvanta-tracking-bench: %s", log.c_str());
        return 1;
    }
    std::fputs(log.c_str(), stdout);
    if (!real_video::Write(csv, reference, error)) {
        std::fprintf(stderr, "morvanta-tracking-bench: %s\n", error.c_str());
        return 1;
    }
    // The CSV is already written at this point, so a sheet that cannot be saved gives exit code 1
    // but leaves the reference in place.
    if (!sheet.empty() && !::cv::imwrite(sheet, real_video::ContactSheet(frames, reference))) {
        std::fprintf(stderr, "morvanta-tracking-bench: cannot write %s\n", sheet.c_str());
        return 1;
    }
    return 0;
}

// The reference's method checked where the truth is known: on camera-like sequences of a card
// in a narrow mat (what lies around it moves with it, as the real video's desk does) that lies
// still and sharp for a second before the hand takes it (as the real video starts), with and
// without its blur model: the corner error of its corners against the truth, over all frames
// and over those moving at least 5 px a frame.
int CheckReference(const Cards& cards) {
    struct Case {
        const char* name;
        camera_like::Effects effects;
        uint64_t seed;  // the seed of the same case in CameraLikeSet
    };
    camera_like::Effects shaky{.exposure = 0.8, .shake = 3.0};
    camera_like::Effects all = AllAtOnce();
    // Goes over pointers so that the two variables themselves are changed. This has to happen
    // before the cases below, which copy them.
    for (camera_like::Effects* effects : {&shaky, &all}) {
        effects->mat = 0.1;
        effects->stillFirst = 1.0;
    }
    // The seeds are those CameraLikeSet arrives at by counting, 31 + 1 and 31 + 8, and must be
    // changed here as well when the order of its cases changes.
    const Case cases[] = {{"shaky hand, motion blur", shaky, 32},
                          {"all of these at once", all, 39}};
    std::printf("%-28s %-14s %8s %8s %8s %8s %10s\n", "reference method on", "", "median", "p95",
                "max", "moving", "rho (min)");
    for (const Case& c : cases) {
        const camera_like::Sequence sequence =
            camera_like::Make(c.name, cards.images[0], 120, c.effects, c.seed);
        std::vector<::cv::Mat> frames;
        std::vector<Quad> truth;
        for (const camera_like::Frame& frame : sequence.frames) {
            ::cv::Mat grey;
            ::cv::cvtColor(frame.image, grey, ::cv::COLOR_BGR2GRAY);
            // The grey image is declared inside the loop, so each stored Mat has pixels of its
            // own. One declared outside would be reused by cvtColor, and the entries would all
            // show the last frame.
            frames.push_back(grey);
            truth.push_back(frame.truth);
        }
        const std::vector<double> motion = real_video::Motion(truth);
        // 300 pixels wide with the height following the card's own proportions, as the truth's
        // corners are those of this card. An image of 1000 x 700 gives 300 x 210.
        const ::cv::Size card(300, static_cast<int>(std::lround(300.0 * cards.images[0].rows /
                                                                cards.images[0].cols)));
        for (bool blurModel : {false, true}) {
            real_video::Method method;
            method.blurModel = blurModel;
            method.margin = 24;
            real_video::Reference reference;
            std::string log;
            // Starts from the true corners of the first frame, where MakeReference has to find the
            // outline itself. The check thus judges how the method follows the card and not how it
            // finds it.
            if (!real_video::Make(frames, truth[0], card, method, reference, log)) {
                std::fprintf(stderr, "%s: %s", c.name, log.c_str());
                return 1;
            }
            std::vector<double> errors, moving;
            for (size_t k = 0; k < frames.size(); ++k) {
                errors.push_back(tracking_test::CornerError(reference.corners[k], truth[k]));
                // Errors and motion share the frame number. When no frame is that fast the list
                // stays empty and the column shows nan.
                if (motion[k] >= 5.0) {
                    moving.push_back(errors.back());
                }
            }
            std::printf("%-28s %-14s %8.3f %8.3f %8.3f %8.3f %10.4f\n", c.name,
                        blurModel ? "blur modelled" : "as before", Percentile(errors, 0.5),
                        Percentile(errors, 0.95), Percentile(errors, 1.0), Percentile(moving, 0.5),
                        *std::min_element(reference.rho.begin(), reference.rho.end()));
            // The method is slow, so each line is pushed out as soon as it is ready, also when the
            // output goes to a file or a pipe.
            std::fflush(stdout);
        }
    }
    return 0;
}

// The tracker as it was before its alignment left out clipped samples, took a veil over part of
// the card out, tried the motion extrapolated for a swept template and looked for a smear after a
// detection, and before it smoothed in a 640-pixel-wide frame's pixels, and as it is: the columns
// of the camera-like and real-video tables and the timings.
std::vector<Column> Columns() {
    // Both columns start from the default settings, and only those listed below are changed for
    // "before". Whatever is not listed is the same in both, so the difference between the columns
    // shows the effect of these settings together, not of each one by itself.
    Column before{"before", ImageTargetTracker::Settings{}};
    before.settings.alignment.robust = {};
    before.settings.alignment.motionAhead = false;
    before.settings.alignment.smearedDetections = false;
    before.settings.alignment.steadyVeil = 0.0;
    before.settings.alignment.steadyFinerLevel = false;
    before.settings.smoothingWidth = 0.0;
    Column now{"after", ImageTargetTracker::Settings{}};
    // The order matters: main takes the first column as the "before" tracker for its timings, and
    // the tables print the columns in this order.
    return {before, now};
}

}  // namespace

int main(int argc, char** argv) {
    std::string realVideo, referencePath, only;
    bool checkReference = false;
    // --help, --version and --make-reference act as soon as they are met, so options after them
    // are not looked at by this loop. The others only set values, and the work starts after the
    // whole line has been read. Exit code 2 is kept for a wrong command line.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (word == "--version") {
            std::printf("morvanta-tracking-bench %s\n", engine::build::VERSION);
            return 0;
        }
        if (word == "--per-frame") {
            perFrame = true;
            continue;
        }
        if (word == "--check-reference") {
            checkReference = true;
            continue;
        }
        // Takes over the rest of the command line. The first word without leading dashes is the
        // sheet, and a second one is an error. With fewer than two words after it, the option
        // falls through to the message for incomplete options.
        if (word == "--make-reference" && i + 2 < argc) {
            real_video::Method method;
            std::string sheet;
            for (int j = i + 3; j < argc; ++j) {
                const std::string option = argv[j];
                if (option == "--spread") {
                    method.spread = true;
                } else if (option == "--blur-model") {
                    method.blurModel = true;
                } else if (sheet.empty() && !option.starts_with("--")) {
                    sheet = option;
                } else {
                    std::fprintf(stderr, "morvanta-tracking-bench: unknown option %s\n\n%s",
                                 option.c_str(), HELP);
                    return 2;
                }
            }
            return MakeReference(argv[i + 1], argv[i + 2], sheet, method);
        }
        // These options take the next word as their value, and the increment in the assignment
        // skips it. As the last word on the line, such an option fails the test and ends in the
        // error below.
        if ((word == "--real-video" || word == "--reference" || word == "--only" ||
             word == "--sequence") &&
            i + 1 < argc) {
            (word == "--real-video"  ? realVideo
             : word == "--reference" ? referencePath
             : word == "--sequence"  ? sequenceFilter
                                     : only) = argv[++i];
            continue;
        }
        std::fprintf(stderr, "morvanta-tracking-bench: unknown or incomplete option %s\n\n%s",
                     word.c_str(), HELP);
        return 2;
    }
    if (!only.empty() && only != "real" && only != "camera-like" && only != "long" &&
        only != "classic") {
        std::fprintf(stderr,
                     "morvanta-tracking-bench: --only is real, camera-like, long or classic\n");
        return 2;
    }
    // The default name is built from the video's file name without folder and extension:
    // clips/card.mp4 leads to card.reference.csv in the bench's data folder. A path given by
    // --reference is left alone, wherever it stood on the command line.
    if (!realVideo.empty() && referencePath.empty()) {
        referencePath = std::string(MORVANTA_BENCH_DATA_DIR) + "/" +
                        std::filesystem::path(realVideo).stem().string() + ".reference.csv";
    }
    ::cv::setNumThreads(1);
    const Cards cards = LoadCards();
    // Tested here and not while reading the options, because it needs the cards. It replaces the
    // normal measurements altogether.
    if (checkReference) {
        return CheckReference(cards);
    }
    const std::vector<Column> columns = Columns();

    if (!realVideo.empty() && (only.empty() || only == "real")) {
        const RealVideo real = LoadRealVideo(realVideo, referencePath);
        // A video that was asked for but cannot be used ends the whole run, so that no table is
        // taken for a complete one.
        if (!real.ok) {
            return 1;
        }
        RealVideoTables(real, columns);
    }
    if (only.empty() || only == "camera-like") {
        std::vector<std::vector<Run>> off, on;
        CameraLike(cards, columns, off, on);
        for (size_t c = 0; c < columns.size(); ++c) {
            // Smoothing's cost on moving footage: the rise of each moving sequence's median.
            std::vector<double> costs;
            // off[c][k] and on[c][k] are the same sequence tracked by the same column, so each
            // difference is due to smoothing alone. Should the filter leave no moving sequence,
            // costs is empty and the line shows nan.
            for (size_t k = 0; k < off[c].size(); ++k) {
                costs.push_back(Percentile(on[c][k].errors, 0.5) -
                                Percentile(off[c][k].errors, 0.5));
            }
            std::printf(
                "camera-like, %s: smoothing costs %.3f px of median (median over the "
                "sequences, largest %.3f)\n",
                columns[c].name.c_str(), Percentile(costs, 0.5), Percentile(costs, 1.0));
        }
        std::printf("\n");
    }
    if (only.empty() || only == "long") {
        LongSequences(cards, columns);
    }
    // The parts above only print their tables and add no rows. The goals, and with them an exit
    // code for a missed goal, belong to the classic part that follows.
    if (!only.empty() && only != "classic") {
        return 0;
    }

    // Accuracy on the synthetic set, smoothing off (it would only add lag to the comparison).
    std::printf("%-44s %8s %8s %8s %8s\n", "synthetic sequence (60 frames each)", "found", "median",
                "p95", "max");
    Accuracy all;
    for (const Sequence& sequence : SyntheticSet(cards)) {
        // A new tracker for each sequence, so that a pose left from the one before cannot help or
        // hinder the first frames of the next.
        ImageTargetTracker tracker;
        tracker.SetTargets(cards.models);
        tracker.SetOption(TrackingOption::MultiTarget);
        Accuracy accuracy;
        Track(sequence, tracker, accuracy);
        std::printf("%-44s %7.1f%% %8.3f %8.3f %8.3f\n", sequence.name.c_str(),
                    100.0 * accuracy.found / accuracy.inView, Percentile(accuracy.errors, 0.5),
                    Percentile(accuracy.errors, 0.95), Percentile(accuracy.errors, 1.0));
        // The errors are pooled over the sequences, so the overall median is that of all found
        // frames and not a mean of the medians printed above.
        all.errors.insert(all.errors.end(), accuracy.errors.begin(), accuracy.errors.end());
        all.inView += accuracy.inView;
        all.found += accuracy.found;
    }
    Add("synthetic: corner error median (px)", Percentile(all.errors, 0.5), "<= 0.5",
        [](double v) { return v <= 0.5; });
    Add("synthetic: corner error 95th percentile (px)", Percentile(all.errors, 0.95));
    // Lost frames count against this goal, since the share is taken of all frames in view. The
    // median goal above sees only the found ones, so it takes both to rule out a tracker that is
    // exact but often loses the card.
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
        // When the file is missing, truth stays empty, and the test below then skips this
        // measurement with a message.
        if (file.isOpened()) {
            file["H13"] >> truth;
        }
        if (!graf1.empty() && !graf3.empty() && !truth.empty()) {
            const TargetModel model(tracking_test::BuildTarget(graf1, "graf"), "graf");
            const auto found = tracking::cv::TargetDetector().Detect(graf3, {&model});
            // Stays NaN when the detector finds nothing, so that the row is still added and counts
            // as missed.
            double mean = std::nan("");
            if (!found.empty()) {
                // H13 takes the corners of graf1 to where they lie in graf3. The detector's
                // homography starts from the model's reference image and not from graf1, so
                // CardToReference is applied first, as the right-hand factor. After that both sets
                // are corners of the same picture in the same view.
                const auto expected = tracking_test::Corners(::cv::Matx33d(truth), graf1.size());
                const auto actual =
                    tracking_test::Corners(found[0].homography * tracking_test::CardToReference(
                                                                     graf1.size(), model.Data()),
                                           graf1.size());
                mean = 0.0;
                for (size_t i = 0; i < 4; ++i) {
                    // The mean of the four corner distances, unlike the other figures, which use
                    // the largest corner error of a frame.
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
            // These rows exist only when there is a detection to describe. A failure already shows
            // in the row before.
            if (!found.empty()) {
                Add("box in box_in_scene: RANSAC inliers", found[0].inliers);
                Add("box in box_in_scene: similarity after refinement", found[0].similarity);
            }
        }
    }

    // Static jitter.
    {
        // The pose is the same in all 70 frames and only the noise differs, because Make gives
        // each frame its own seed. After the ten frames that StaticJitter skips, 60 are left to
        // measure the spread.
        const Sequence still = Make("still", cards, 70,
                                    {{0,
                                      [](int) {
                                          return Placement{{320, 240}, 240, 12, 25, 0};
                                      }}},
                                    [](int) { return Noise(3); });
        Add("static jitter, filter off (px)", StaticJitter(still, cards, false));
        Add("static jitter, filter on (px)", StaticJitter(still, cards, true), "<= 0.1",
            [](double v) { return v <= 0.1; });
        const Sequence virtualStill =
            VirtualSequence(cards, tracking::cv::VirtualMotion::Static, 90, false);
        Add("virtual camera static jitter, filter off (px)",
            StaticJitter(virtualStill, cards, false));
        Add("virtual camera static jitter, filter on (px)", StaticJitter(virtualStill, cards, true),
            "<= 0.1", [](double v) { return v <= 0.1; });
    }

    // Speed on one core: one card, then both cards, moving; baseline: detection on every frame.
    auto moving = [&](bool both) {
        // The cards move towards each other. Over 90 frames the first goes from x = 180 to 313.5
        // and the second from 470 to 381, so their centres close from 290 to 67.5 pixels apart.
        // With widths of 230 and 210 they begin apart and overlap later, which exercises the
        // handling of a covered card.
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
    // Drawn once and reused in all rounds, so the trackers are timed on identical frames and the
    // drawing stays out of the measured time.
    const Sequence oneCard = moving(false), twoCards = moving(true);
    std::vector<double> trackOne, trackTwo, baseline, detect;
    // The tracker of the "before" column, timed in the same rounds on the same frames.
    std::vector<double> beforeOne, beforeTwo;
    int fallbacksOne = 0, fallbacksTwo = 0, coveredOne = 0, coveredTwo = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        for (bool both : {false, true}) {
            ImageTargetTracker before(columns.front().settings);
            before.SetTargets(cards.models);
            before.SetOption(TrackingOption::MultiTarget);
            before.SetJitterReduction(true);
            for (const Frame& frame : (both ? twoCards : oneCard).frames) {
                const auto report = before.Process(frame.image, frame.seconds);
                // Only frames that were purely tracked, with all shown cards reported, enter the
                // timing. A frame with a detection costs far more, and one with a lost card costs
                // less, so either kind would blur the figure for plain tracking.
                if (!report.detectionRan && report.targets.size() == (both ? 2u : 1u)) {
                    (both ? beforeTwo : beforeOne).push_back(report.totalMs);
                }
            }
            ImageTargetTracker tracker;
            tracker.SetTargets(cards.models);
            tracker.SetOption(TrackingOption::MultiTarget);
            tracker.SetJitterReduction(true);
            for (const Frame& frame : (both ? twoCards : oneCard).frames) {
                const auto report = tracker.Process(frame.image, frame.seconds);
                // Counted in the first round only, as the rows below speak of 90 frames. Adding up
                // the three rounds would give three times as many.
                if (round == 0) {
                    (both ? fallbacksTwo : fallbacksOne) += report.flowFallbacks;
                    (both ? coveredTwo : coveredOne) += report.coveredRefinements;
                }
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
            // Forgetting the pose before each frame forces a detection every time, which is the
            // baseline the tracking is compared with. totalMs is the cost of the whole frame and
            // detectMs the detection's share of it.
            tracker.Reset();
            const auto report = tracker.Process(frame.image, frame.seconds);
            baseline.push_back(report.totalMs);
            detect.push_back(report.detectMs);
        }
    }
    Add("one card: optical-flow fallbacks in 90 frames", fallbacksOne);
    Add("one card: covered-card refinements in 90 frames", coveredOne);
    Add("two cards: optical-flow fallbacks in 90 frames", fallbacksTwo);
    Add("two cards: covered-card refinements in 90 frames", coveredTwo);
    // Medians over the frames of all rounds, so that single slow frames do not decide the goals
    // below.
    const double trackingOne = Percentile(trackOne, 0.5);
    const double trackingTwo = Percentile(trackTwo, 0.5);
    const double baselineOne = Percentile(baseline, 0.5);
    const double coldDetect = Percentile(detect, 0.5);
    Add("tracking, one card: ms per frame (median)", trackingOne, "<= 2",
        [](double v) { return v <= 2.0; });
    Add("baseline (detect every frame), one card: ms", baselineOne);
    // Both figures come from this run on this machine, so the ratio depends less on its speed than
    // the milliseconds do. A baseline of 16 ms against 2 ms of tracking would just meet the goal
    // of 8.
    Add("baseline / tracking (x)", baselineOne / trackingOne, ">= 8",
        [](double v) { return v >= 8.0; });
    Add("cold detection, 2 targets loaded: ms (median)", coldDetect, "<= 15",
        [](double v) { return v <= 15.0; });
    Add("tracking, two cards: ms per frame (median)", trackingTwo, "<= 4 (2 per target)",
        [](double v) { return v <= 4.0; });
    Add("two cards / one card cost (x)", trackingTwo / trackingOne, "<= 1.6",
        [](double v) { return v <= 1.6; });
    Add("before: tracking, one card: ms per frame", Percentile(beforeOne, 0.5));
    Add("before: tracking, two cards: ms per frame", Percentile(beforeTwo, 0.5));
    // Below 1 means that the present settings are faster than the "before" ones. There is no goal,
    // so a slowdown shows here but does not fail the run.
    Add("one card: after / before (x)", trackingOne / Percentile(beforeOne, 0.5));

    // Cold detection with 8 targets loaded (6 more synthetic cards).
    {
        // A copy, so that the extra models do not reach the cards used elsewhere. Only models are
        // added: the six extra targets never appear in a frame and serve to make the detector's
        // search larger.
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
        // Every third of 90 frames gives 30 detections, each made cold by the reset.
        for (size_t f = 0; f < sequence.frames.size(); f += 3) {
            tracker.Reset();
            const auto report =
                tracker.Process(sequence.frames[f].image, sequence.frames[f].seconds);
            detect.push_back(report.detectMs);
            found += report.targets.size();
        }
        Add("cold detection, 8 targets loaded: ms (median)", Percentile(detect, 0.5));
        // The check sits just under 2 to allow for rounding in the division. With 30 frames, 60
        // reported targets give 2.0 and pass, while 59 give 1.967 and miss.
        Add("cold detection, 8 loaded: cards found per frame",
            static_cast<double>(found) / detect.size(), "2", [](double v) { return v >= 1.99; });
    }

    std::printf("\n%-50s %10s  %-20s %s\n", "metric", "value", "goal", "met");
    bool allMet = true;
    // Rows without a goal print an empty last column and leave allMet as it is. A single missed
    // goal makes the exit code 1, after all the rows have been printed.
    for (const Row& row : rows) {
        std::printf("%-50s %10.3f  %-20s %s\n", row.metric.c_str(), row.value, row.goal.c_str(),
                    row.met < 0 ? "" : (row.met ? "yes" : "NO"));
        allMet = allMet && row.met != 0;
    }
    return allMet ? 0 : 1;
}
