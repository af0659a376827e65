// morvanta-ar-bench: the AR scene's whole per-frame CPU work without drawing (the tracking
// driver, the controllers, animation, sound mixing, gestures and button presses) on the virtual
// camera with both cards in view, against the tracker alone on the same frames, in the same run.
//
// The frames are drawn once by the virtual camera and replayed to both. Rounds alternate between
// the two so that a slower moment of the machine falls on both. Prints the median and the 95th
// percentile of the frame time of each, and their ratios (goal: the AR frame at most 1.15 times
// the tracker alone).
//
// The same program is built for WebAssembly and run under node: --save-frames FILE writes the
// recorded frames, --load-frames FILE replays them instead of recording, and --tracker-only leaves
// the AR scene out, so that the tracker's time as WebAssembly and native is measured on the very
// same frames (scripts/bench-web.sh prints their ratio).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "app/Scene.h"
#include "engine/BuildInfo.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "main/harness/AppPaths.h"
#include "main/harness/HeadlessHarness.h"
#include "tracking/cv/adaptor/CvTracking.h"
#include "tracking/cv/camera/VirtualCameraSource.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double GOAL = 1.15;

// Replays frames drawn beforehand, as a camera would deliver them (the end of the list ends it).
class ReplaySource : public tracking::cv::CameraSource {
public:
    ReplaySource(const std::vector<::cv::Mat>* frames, tracking::cv::CameraIntrinsics k)
        : _frames(frames), _k(std::move(k)) {}
    bool Open(std::string&) override {
        _open = true;
        return true;
    }
    void Close() override { _open = false; }
    bool IsOpen() const override { return _open; }
    bool Read(tracking::cv::CameraFrame& frame) override {
        if (!_open || _next >= static_cast<int64_t>(_frames->size())) {
            return false;
        }
        frame.image = (*_frames)[static_cast<size_t>(_next)];
        frame.index = _next;
        frame.seconds = _next / 30.0;
        ++_next;
        return true;
    }
    ::cv::Size FrameSize() const override { return _frames->front().size(); }
    tracking::cv::CameraIntrinsics Intrinsics() const override { return _k; }
    std::string Describe() const override { return "replayed virtual camera"; }
    float MaxZoom() const override { return 1.0f; }
    bool SetZoom(float) override { return false; }
    float Zoom() const override { return 1.0f; }

private:
    const std::vector<::cv::Mat>* _frames;
    tracking::cv::CameraIntrinsics _k;
    bool _open = false;
    int64_t _next = 0;
};

struct Recording {
    std::vector<::cv::Mat> frames;
    tracking::cv::CameraIntrinsics intrinsics;
};

Recording Record(int count) {
    tracking::cv::VirtualCameraOptions options;
    options.motion = tracking::cv::VirtualMotion::SlowPan;
    options.speed = 0.5;
    tracking::cv::VirtualCameraSource camera(options);
    std::string error;
    if (!camera.Open(error)) {
        std::fprintf(stderr, "morvanta-ar-bench: %s\n", error.c_str());
        std::exit(2);
    }
    Recording r;
    r.intrinsics = camera.Intrinsics();
    for (int i = 0; i < count; ++i) {
        tracking::cv::CameraFrame frame;
        camera.Read(frame);
        r.frames.push_back(frame.image.clone());
    }
    return r;
}

// A recording as a file: "MVFRAMES", the frame count, width and height (int32), the intrinsics
// (fx, fy, cx, cy as doubles), then each frame's 8-bit BGR pixels, rows from the top.
constexpr char FRAMES_MAGIC[8] = {'M', 'V', 'F', 'R', 'A', 'M', 'E', 'S'};

bool SaveRecording(const Recording& r, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    const int32_t header[3] = {static_cast<int32_t>(r.frames.size()), r.frames.front().cols,
                               r.frames.front().rows};
    const double k[4] = {r.intrinsics.fx, r.intrinsics.fy, r.intrinsics.cx, r.intrinsics.cy};
    out.write(FRAMES_MAGIC, sizeof FRAMES_MAGIC);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(k), sizeof k);
    for (const ::cv::Mat& frame : r.frames) {
        const ::cv::Mat whole = frame.isContinuous() ? frame : frame.clone();
        out.write(reinterpret_cast<const char*>(whole.data),
                  static_cast<std::streamsize>(whole.total() * whole.elemSize()));
    }
    return static_cast<bool>(out.flush());
}

bool LoadRecording(const std::string& file, Recording& r, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    int32_t header[3] = {};
    double k[4] = {};
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(header), sizeof header);
    in.read(reinterpret_cast<char*>(k), sizeof k);
    if (!in || std::memcmp(magic, FRAMES_MAGIC, sizeof magic) != 0) {
        error = file + " is not a recording of this benchmark (--save-frames writes one)";
        return false;
    }
    if (header[0] < 2 || header[0] > 100000 || header[1] < 32 || header[1] > 8192 ||
        header[2] < 32 || header[2] > 8192) {
        error = file + " declares " + std::to_string(header[0]) + " frames of " +
                std::to_string(header[1]) + "x" + std::to_string(header[2]) + ": not a recording";
        return false;
    }
    r.intrinsics.fx = k[0];
    r.intrinsics.fy = k[1];
    r.intrinsics.cx = k[2];
    r.intrinsics.cy = k[3];
    for (int32_t i = 0; i < header[0]; ++i) {
        ::cv::Mat frame(header[2], header[1], CV_8UC3);
        in.read(reinterpret_cast<char*>(frame.data),
                static_cast<std::streamsize>(frame.total() * frame.elemSize()));
        if (!in) {
            error = file + " ends after " + std::to_string(i) + " of its " +
                    std::to_string(header[0]) + " frames";
            return false;
        }
        r.frames.push_back(frame);
    }
    return true;
}

std::unique_ptr<tracking::cv::CvTracking> Tracker(const Recording& r) {
    return std::make_unique<tracking::cv::CvTracking>(
        std::make_unique<ReplaySource>(&r.frames, r.intrinsics));
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The tracker alone, as the AR scene's driver calls it: one refresh and one update a frame.
// The first frame is left out of the times, as the AR scene's first (which builds the scene).
void TrackerAlone(const Recording& r, std::vector<double>& times, int& found) {
    auto tracking = Tracker(r);
    const std::string raw = AppPaths::FromEnvironment().rawFilesDir.string();
    tracking->AddTrackerData(raw + "/trex.mtd", false);
    tracking->AddTrackerData(raw + "/spinosaurus.mtd", false);
    if (!tracking->LoadTrackerData()) {
        std::fprintf(stderr, "morvanta-ar-bench: the shipped tracker data did not load from %s\n",
                     raw.c_str());
        std::exit(2);
    }
    tracking->Camera().Start();
    tracking->StartTracker(tracking::TrackerKind::Image);
    tracking->SetTrackingOption(tracking::TrackingOption::MultiTarget);
    tracking->SetTrackingOption(tracking::TrackingOption::JitterReduction);
    for (size_t i = 0; i < r.frames.size(); ++i) {
        auto start = Clock::now();
        tracking->Refresh();
        auto state = tracking->UpdateState();
        auto end = Clock::now();
        if (i > 0) {
            times.push_back(Seconds(start, end));
            found += static_cast<int>(state->Result().Count());
        }
    }
}

engine::Vector2 CentreOf(HeadlessHarness& h, const char* name) {
    auto* rect = h.FindComponent<engine::RectTransform>(name);
    return rect ? rect->ScreenRect().Center() : engine::Vector2{0.0f, 0.0f};
}

// The whole AR scene on the same frames, with a user's touches: drags that turn the dinosaurs,
// spreads that resize them and zoom, and Growl / Run / Walk presses that animate them.
void ARScene(const Recording& r, std::vector<double>& times, int& found) {
    HeadlessHarness::Options options;
    options.frameTime = 1.0 / 30.0;
    options.makeTracking = [&r] { return Tracker(r); };
    HeadlessHarness h(options);
    h.Step();
    h.GetEngine().GetPreferences().SetInt("TUTORIAL", 1);
    h.GetEngine().GetScenes().LoadAsync(static_cast<int>(Scene::ModeAR));
    while (h.ActiveSceneName() != "ModeAR") {
        h.Step();  // the load is applied, the scene built and its first frame run
    }
    const char* buttons[] = {"ARPortraitGrowlButton", "ARPortraitRunButton",
                             "ARPortraitWalkButton"};
    for (size_t i = 1; i < r.frames.size(); ++i) {
        const int t = static_cast<int>(i % 120);
        const float k = static_cast<float>(t);
        if (t == 10) {
            h.TouchDown(0, {300.0f, 900.0f});
        } else if (t > 10 && t < 20) {
            h.TouchMove(0, {300.0f + 6.0f * (k - 10.0f), 900.0f});
        } else if (t == 20) {
            h.TouchUp(0, {360.0f, 900.0f});
        } else if (t == 40) {
            h.TouchDown(0, {400.0f, 1000.0f});
            h.TouchDown(1, {600.0f, 1000.0f});
        } else if (t > 40 && t < 50) {
            h.TouchMove(1, {600.0f + 5.0f * (k - 40.0f), 1000.0f});
        } else if (t == 50) {
            h.TouchUp(0, {400.0f, 1000.0f});
            h.TouchUp(1, {650.0f, 1000.0f});
        } else if (t == 80) {
            h.TouchDown(0, CentreOf(h, buttons[(i / 120) % 3]));
        } else if (t == 81) {
            h.TouchUp(0, CentreOf(h, buttons[(i / 120) % 3]));
        }
        auto start = Clock::now();
        h.Step();
        auto end = Clock::now();
        times.push_back(Seconds(start, end));
        found += static_cast<int>(h.Tracking().CurrentState()->Result().Count());
    }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 240;
    int rounds = 5;
    std::string saveFrames, loadFrames;
    bool trackerOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: morvanta-ar-bench [--frames N] [--rounds R]\n"
                "The AR scene's per-frame CPU work without drawing, against the tracker alone on\n"
                "the same virtual-camera frames (both cards in view). Rounds alternate; prints\n"
                "median and 95th percentile frame times and their ratios (goal: at most %.2fx).\n"
                "  --frames N          frames a round (default 240)\n"
                "  --rounds R          rounds of each (default 5)\n"
                "  --save-frames FILE  also write the recorded frames to FILE\n"
                "  --load-frames FILE  replay the frames of FILE instead of recording\n"
                "  --tracker-only      time the tracker alone (no AR scene)\n",
                GOAL);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvanta-ar-bench %s\n", engine::build::VERSION);
            return 0;
        }
        if ((std::strcmp(argv[i], "--frames") == 0 || std::strcmp(argv[i], "--rounds") == 0) &&
            i + 1 < argc) {
            int value = std::atoi(argv[i + 1]);
            if (value < 2) {
                std::fprintf(stderr, "morvanta-ar-bench: %s wants a whole number of 2 or more\n",
                             argv[i]);
                return 2;
            }
            (std::strcmp(argv[i], "--frames") == 0 ? frames : rounds) = value;
            ++i;
            continue;
        }
        if ((std::strcmp(argv[i], "--save-frames") == 0 ||
             std::strcmp(argv[i], "--load-frames") == 0) &&
            i + 1 < argc) {
            (std::strcmp(argv[i], "--save-frames") == 0 ? saveFrames : loadFrames) = argv[i + 1];
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--tracker-only") == 0) {
            trackerOnly = true;
            continue;
        }
        std::fprintf(stderr, "morvanta-ar-bench: unknown argument '%s' (see --help)\n", argv[i]);
        return 2;
    }

    Recording recording;
    if (loadFrames.empty()) {
        recording = Record(frames);
    } else if (std::string error; !LoadRecording(loadFrames, recording, error)) {
        std::fprintf(stderr, "morvanta-ar-bench: %s\n", error.c_str());
        return 2;
    }
    if (!saveFrames.empty() && !SaveRecording(recording, saveFrames)) {
        std::fprintf(stderr, "morvanta-ar-bench: cannot write %s\n", saveFrames.c_str());
        return 2;
    }
    std::vector<double> alone, scene;
    int foundAlone = 0, foundScene = 0;
    for (int round = 0; round < rounds; ++round) {
        TrackerAlone(recording, alone, foundAlone);
        if (!trackerOnly) {
            ARScene(recording, scene, foundScene);
        }
    }
    const double aloneMedian = Percentile(alone, 0.5), aloneP95 = Percentile(alone, 0.95);
    if (trackerOnly) {
        std::printf("frames: %zu, %d rounds, tracker alone, cards found a frame %.2f\n",
                    recording.frames.size(), rounds,
                    static_cast<double>(foundAlone) / alone.size());
        std::printf("tracker alone:  median %7.3f ms   p95 %7.3f ms\n", aloneMedian * 1e3,
                    aloneP95 * 1e3);
        return 0;
    }
    const double sceneMedian = Percentile(scene, 0.5), sceneP95 = Percentile(scene, 0.95);
    std::printf("frames: %zu a round, %d rounds of each, on the virtual camera (slow pan)\n",
                recording.frames.size(), rounds);
    std::printf("cards found a frame: tracker alone %.2f, AR scene %.2f\n",
                static_cast<double>(foundAlone) / alone.size(),
                static_cast<double>(foundScene) / scene.size());
    std::printf("tracker alone:  median %7.3f ms   p95 %7.3f ms\n", aloneMedian * 1e3,
                aloneP95 * 1e3);
    std::printf("AR scene frame: median %7.3f ms   p95 %7.3f ms\n", sceneMedian * 1e3,
                sceneP95 * 1e3);
    const double ratio = sceneMedian / aloneMedian;
    std::printf("ratio: median %.3fx   p95 %.3fx   (goal: median at most %.2fx: %s)\n", ratio,
                sceneP95 / aloneP95, GOAL, ratio <= GOAL ? "met" : "NOT met");
    return 0;
}
