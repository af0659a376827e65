/*
 * Runs the image target tracker over the frames of a camera source and reports how well it did,
 * for the track sub-command. Target files are loaded into models, the tracker and the source are
 * set up from the options, and a single loop reads a frame, processes it and produces one line per
 * model. Where the source supplies the true corners, the loop also compares them with the
 * tracker's. Counts per target name and lists of timings grow during the loop and become the
 * printed summary. The CSV is committed last, after the summary.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "CommandLine.h"
#include "Commands.h"
#include "engine/OutputFile.h"
#include "tracking/cv/camera/CameraSource.h"
#include "tracking/cv/targets/TrackerDataFile.h"
#include "tracking/cv/tracker/ImageTargetTracker.h"

namespace target_tool {

namespace {

constexpr const char* TRACK_HELP =
    "usage: morvanta-target track --target FILE... --camera SOURCE [--csv OUT] [options]\n"
    "\n"
    "Finds and follows the targets of the tracker data FILEs in the frames of SOURCE and prints,\n"
    "per frame and target, whether it was found, its four corners in pixels, its pose and the\n"
    "frame's milliseconds; a summary at the end (with corner errors when the source knows where\n"
    "the cards really are, as the virtual camera does). With --csv the frames' lines go to the\n"
    "file and only the summary is printed, unless --verbose asks for both.\n"
    "\n"
    "  --target FILE...  tracker data files (a bad one is reported and skipped)\n"
    "  --camera SOURCE   a folder of images, a video file, /dev/videoN, webcam:N or virtual\n"
    "  --csv OUT         also write one row per frame and target to OUT\n"
    "  --frames N        stop after N frames, at most 86400000 (default: the end of a file "
    "source,\n"
    "                    else 300)\n"
    "  --mode MODE       multi (default), normal or extended\n"
    "  --smooth on|off   jitter reduction (default on)\n"
    "  --quiet           print only the summary (the default with --csv)\n"
    "  --verbose         print every frame's line also with --csv\n"
    "\n"
    "CSV columns: frame,target,found,x0,y0,x1,y1,x2,y2,x3,y3,tx,ty,tz,qw,qx,qy,qz,ms\n"
    "  corners: the reference image's top-left, top-right, bottom-right, bottom-left in frame\n"
    "  pixels; pose: card to camera in metres and a unit quaternion, right-handed, camera looking\n"
    "  down -Z, +Y out of the card; ms: processing time of the frame. Values of a target not\n"
    "  found are empty.\n";

// A day of frames at 1000 a second: past that a count is a typing slip (and would hold a
// figure a frame in memory for ever).
constexpr long MAX_FRAMES = 86'400'000;

// Value below which the share p of the values lies, interpolated between the two nearest ranks.
// For 1, 2, 4, 10 and p = 0.95 the rank is 0.95 * 3 = 2.85, so the result is 4 + 6 * 0.85 = 9.1; p
// = 0.5 gives 3. The list is taken by value because sorting must not reorder the caller's. p has
// to lie in 0..1.
double Percentile(std::vector<double> values, double p) {
    // Also guards the size() - 1 below, which would wrap around for an empty list.
    if (values.empty()) {
        return std::nan("");
    }
    std::sort(values.begin(), values.end());
    const double at = p * (values.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    // With p = 1 or a single value, low is already the last index; the clamp keeps high inside the
    // list.
    const size_t high = std::min(values.size() - 1, low + 1);
    return values[low] + (values[high] - values[low]) * (at - low);
}

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) {
        sum += v;
    }
    // An empty list gives 0 instead of 0 / 0, for example the detection mean when detection did
    // not run.
    return values.empty() ? 0.0 : sum / values.size();
}

// Counters of one target over the whole run. found counts frames with or without truth; the other
// members change only when the source gives truth for the target. errors gets one entry each time
// foundWhenVisible goes up, so the two sizes agree.
struct TargetSummary {
    int found = 0;
    int visible = 0;  // frames where the source says it is in view
    int foundWhenVisible = 0;
    int foundWhenHidden = 0;
    std::vector<double> errors;  // largest corner error per found, visible frame
};

}  // namespace

int RunTrack(int argc, char** argv) {
    CommandLine line;
    std::string error;
    // --target is also named in the multi list, so it takes several files up to the next option.
    if (!line.Parse(argc, argv, 2,
                    {"--target", "--camera", "--csv", "--frames", "--mode", "--smooth", "--quiet",
                     "--verbose", "--help", "-h"},
                    {"--target"}, error)) {
        std::fprintf(stderr, "morvanta-target track: %s\n", error.c_str());
        return 2;
    }
    if (line.Has("--help") || line.Has("-h")) {
        std::fputs(TRACK_HELP, stdout);
        return 0;
    }
    const std::vector<std::string> files = line.Values("--target");
    if (files.empty() || !line.Has("--camera") || !line.Positional().empty()) {
        std::fprintf(stderr, "morvanta-target track: --target and --camera are needed\n\n%s",
                     TRACK_HELP);
        return 2;
    }
    if (line.Has("--quiet") && line.Has("--verbose")) {
        std::fprintf(stderr,
                     "morvanta-target track: --quiet and --verbose contradict each other\n");
        return 2;
    }
    // Decides about the lines per frame only; the summary is printed either way.
    const bool quiet = line.Has("--quiet") || (line.Has("--csv") && !line.Has("--verbose"));

    // Negative means no limit was given. The parser below refuses counts under 1, so a user cannot
    // enter this value.
    long maxFrames = -1;  // the source's end; an endless one stops after 300 (see below)
    if (line.Has("--frames")) {
        char* end = nullptr;
        const std::string text = line.Value("--frames");
        errno = 0;
        maxFrames = std::strtol(text.c_str(), &end, 10);
        // Refuses an empty text, trailing characters such as 10x, overflow and counts outside 1 to
        // MAX_FRAMES.
        if (end == text.c_str() || *end != '\0' || errno == ERANGE || maxFrames <= 0 ||
            maxFrames > MAX_FRAMES) {
            std::fprintf(stderr,
                         "morvanta-target track: --frames wants a positive count up to %ld, not "
                         "'%s'\n",
                         MAX_FRAMES, text.c_str());
            return 2;
        }
    }

    // [SECTION] targets
    std::vector<std::shared_ptr<const tracking::cv::TargetModel>> models;
    for (const std::string& file : files) {
        tracking::cv::TrackerData data;
        if (!tracking::cv::TrackerDataFile::Read(file, data, error)) {
            std::fprintf(stderr, "morvanta-target track: %s\n", error.c_str());
            // A bad file does not end the run; the remaining ones are still tried, and the check
            // after the loop fails the run if none loads.
            continue;
        }
        // The number in the id is the model's index in the list, not the file's place on the
        // command line: if the second of three files is bad, the others become target-0 and
        // target-1. The frame loop relies on these indexes, so the list must not be reordered
        // after SetTargets.
        models.push_back(std::make_shared<const tracking::cv::TargetModel>(
            std::move(data), "target-" + std::to_string(models.size())));
    }
    if (models.empty()) {
        std::fprintf(stderr, "morvanta-target track: no target could be loaded\n");
        return 1;
    }

    // [SECTION] options
    tracking::cv::ImageTargetTracker tracker;
    tracker.SetTargets(models);
    const std::string mode = line.Value("--mode", "multi");
    if (mode == "multi") {
        tracker.SetOption(tracking::TrackingOption::MultiTarget);
    } else if (mode == "normal") {
        tracker.SetOption(tracking::TrackingOption::Normal);
    } else if (mode == "extended") {
        tracker.SetOption(tracking::TrackingOption::Extended);
    } else {
        std::fprintf(stderr,
                     "morvanta-target track: --mode is multi, normal or extended, not '%s'\n",
                     mode.c_str());
        return 2;
    }
    const std::string smooth = line.Value("--smooth", "on");
    if (smooth != "on" && smooth != "off") {
        std::fprintf(stderr, "morvanta-target track: --smooth is on or off, not '%s'\n",
                     smooth.c_str());
        return 2;
    }
    tracker.SetJitterReduction(smooth == "on");
    const std::string camera = line.Value("--camera");
    // [SECTION] camera
    std::unique_ptr<tracking::cv::CameraSource> source =
        tracking::cv::MakeCameraSource(camera, error);
    if (!source) {
        std::fprintf(stderr, "morvanta-target track: %s\n", error.c_str());
        return 1;
    }
    if (!source->Open(error)) {
        std::fprintf(stderr, "morvanta-target track: %s\n", error.c_str());
        return 1;
    }
    // Asked after Open and only without --frames: a source that ends is read to its end, while an
    // endless one would keep the loop running for good.
    if (maxFrames < 0 && source->Endless()) {
        maxFrames = 300;
    }
    // The CSV file appears whole when the run ends, or not at all.
    engine::OutputFile csv;
    const bool writeCsv = line.Has("--csv");
    if (writeCsv) {
        if (!csv.Open(line.Value("--csv"), error)) {
            std::fprintf(stderr, "morvanta-target track: cannot write %s: %s\n",
                         line.Value("--csv").c_str(), error.c_str());
            return 1;
        }
        csv.Write("frame,target,found,x0,y0,x1,y1,x2,y2,x3,y3,tx,ty,tz,qw,qx,qy,qz,ms\n");
    }

    // [SECTION] frames
    std::map<std::string, TargetSummary> summary;
    std::vector<double> frameMs, detectMs, trackMs;
    bool anyTruth = false;
    long frames = 0;
    tracking::cv::CameraFrame frame;
    // The count is tested before Read, so no frame is taken from the source beyond the limit.
    while ((maxFrames < 0 || frames < maxFrames) && source->Read(frame)) {
        // Set again before each Process call, so the pose is computed with the intrinsics the
        // source gives for this frame.
        tracker.SetIntrinsics(source->Intrinsics());
        const tracking::cv::ImageTargetTracker::Report report =
            tracker.Process(frame.image, frame.seconds);
        frameMs.push_back(report.totalMs);
        // Frames without detection are left out, so that the mean tells what a detection costs.
        if (report.detectionRan) {
            detectMs.push_back(report.detectMs);
        }
        // Tracking time is collected from frames where at least one target is not merely held and
        // detection did not run. Otherwise frames with nothing to follow, or with both kinds of
        // work, would blur the mean.
        if (std::any_of(report.targets.begin(), report.targets.end(),
                        [](const auto& t) { return !t.held; }) &&
            !report.detectionRan) {
            trackMs.push_back(report.trackMs);
        }
        // Goes through the models, not the report, so that a target missing from the report still
        // gets its line and its CSV row.
        for (size_t m = 0; m < models.size(); ++m) {
            const std::string& name = models[m]->Name();
            TargetSummary& target = summary[name];
            // The tracker names a target by its index in the list given to SetTargets, which is
            // why m can be compared directly.
            const auto seen = std::find_if(report.targets.begin(), report.targets.end(),
                                           [&](const auto& t) { return t.target == m; });
            // Truth is matched by name, since the source knows nothing of the model indexes. It
            // stays null when the source has none for this target, and then only found is counted.
            const tracking::cv::GroundTruth* truth = nullptr;
            for (const tracking::cv::GroundTruth& t : frame.truth) {
                if (t.target == name) {
                    truth = &t;
                    anyTruth = true;
                }
            }
            const bool found = seen != report.targets.end();
            target.found += found;
            if (truth && truth->visible) {
                ++target.visible;
                if (found) {
                    ++target.foundWhenVisible;
                    // The worst corner stands for the frame. Offsets of (3, 4), (0, 1), (1, 0) and
                    // (0, 0) give distances 5, 1, 1 and 0, so 5 is recorded. Both corner lists
                    // must start at the same corner and run the same way round.
                    double worst = 0.0;
                    for (size_t i = 0; i < 4; ++i) {
                        const ::cv::Point2f d = seen->corners[i] - truth->corners[i];
                        worst = std::max(worst, static_cast<double>(std::hypot(d.x, d.y)));
                    }
                    target.errors.push_back(worst);
                }
            } else if (truth && found) {
                // Reached when the truth says the card is out of view, so this counts false finds.
                ++target.foundWhenHidden;
            }
            char text[512];
            if (found) {
                const glm::mat4& pose = seen->pose;
                // glm stores columns, so the upper-left 3 x 3 is the rotation and pose[3] the
                // translation. quat_cast expects a rotation without scale.
                const glm::quat q = glm::quat_cast(glm::mat3(pose));
                const auto& c = seen->corners;
                // Values follow the order of the CSV header; a column added to one has to be added
                // to the other and to the not-found row below.
                std::snprintf(text, sizeof text,
                              "%ld,%s,1,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.5f,%.5f,%.5f,"
                              "%.5f,%.5f,%.5f,%.5f,%.3f",
                              frames, name.c_str(), c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y,
                              c[3].x, c[3].y, pose[3][0], pose[3][1], pose[3][2], q.w, q.x, q.y,
                              q.z, report.totalMs);
                if (!quiet) {
                    std::printf(
                        "frame %ld %s found corners (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f) "
                        "(%.1f,%.1f) at (%.3f, %.3f, %.3f) m%s %.2f ms\n",
                        frames, name.c_str(), c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y,
                        c[3].x, c[3].y, pose[3][0], pose[3][1], pose[3][2],
                        seen->held ? " (held)" : "", report.totalMs);
                }
            } else {
                // The corner and pose columns stay empty, but ms is filled: the frame took its
                // time whether or not the target was found.
                std::snprintf(text, sizeof text, "%ld,%s,0,,,,,,,,,,,,,,,,%.3f", frames,
                              name.c_str(), report.totalMs);
                if (!quiet) {
                    std::printf("frame %ld %s not found %.2f ms\n", frames, name.c_str(),
                                report.totalMs);
                }
            }
            if (writeCsv) {
                csv.Write(std::string(text) + '\n');
            }
        }
        // Raised after all models are done, so the rows of one frame share a number, counted from
        // 0.
        ++frames;
    }
    source->Close();

    // [SECTION] summary
    std::printf("summary: %ld frames from %s\n", frames, source->Describe().c_str());
    for (const auto& [name, target] : summary) {
        std::printf("  %s: found in %d of %ld frames", name.c_str(), target.found, frames);
        // One frame with truth for any of the targets is enough to print these columns for all of
        // them.
        if (anyTruth) {
            std::printf(", %d of %d frames in view", target.foundWhenVisible, target.visible);
            // A target not found while in view has no errors; skipping it avoids a division by
            // zero and NaN percentiles.
            if (!target.errors.empty()) {
                // The cast makes the division a floating-point one; between integers it would give
                // 0 for anything short of all. Errors of 2, 4, 5 and 9 px give 3 / 4, printed as
                // 75.0%, as exactly 5 px still counts.
                const double within =
                    static_cast<double>(std::count_if(target.errors.begin(), target.errors.end(),
                                                      [](double e) { return e <= 5.0; })) /
                    target.errors.size();
                std::printf(", corner error median %.2f px, 95%% %.2f px, within 5 px %.1f%%",
                            Percentile(target.errors, 0.5), Percentile(target.errors, 0.95),
                            within * 100.0);
            }
            std::printf(", found while out of view %d", target.foundWhenHidden);
        }
        std::printf("\n");
    }
    std::printf(
        "  per frame %.2f ms mean, %.2f ms 95%%; detection %.2f ms mean (%zu frames); "
        "tracking %.2f ms mean (%zu frames)\n",
        Mean(frameMs), Percentile(frameMs, 0.95), Mean(detectMs), detectMs.size(), Mean(trackMs),
        trackMs.size());
    // The summary has already been printed at this point, so a failed commit shows in the message
    // on stderr and in the exit code.
    if (writeCsv && !csv.Commit(error)) {
        std::fprintf(stderr, "morvanta-target track: cannot write %s: %s\n",
                     line.Value("--csv").c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace target_tool
