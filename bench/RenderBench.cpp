// morvanta-render-bench: the renderer offscreen at the phone's size (1080 × 1920).
//
// Scenes: the AR scene with both dinosaurs on the virtual camera, the 3D scene, and, in the same
// run, a floor frame that only clears and draws the camera background (the AR frame's list with
// everything else taken out). For each: median and 95th percentile of the whole frame (engine
// step, draw list, GL, finished with glFinish), its ratio to the floor frame (goal <= 2x), the CPU
// time of the engine plus building the draw list (goal <= 2 ms; as in the app's window, the
// camera is read and tracked on a thread of its own, so the AR figure includes taking its newest
// result, not the tracking), draw calls per frame (<= 60). Then peak
// memory (<= 200 MB) and start to first drawn frame against creating the context and drawing
// one frame (<= 3x), the latter both in this process (the driver already loaded) and in a fresh
// one (this program run with --context-only), which pays for loading the driver as the app does.
// Every frame is finished before the next, as a shown frame is: frames issued without waiting
// pile up in the software rasteriser's queue (over 100 MB in the 3D scene), which no shown
// frame does.

#include <GLES3/gl3.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/PlayerPrefsController.h"
#include "backend/gles/EglOffscreenContext.h"
#include "backend/gles/GlesRenderer.h"
#include "engine/BuildInfo.h"
#include "engine/ShippedFiles.h"
#include "main/CameraChoice.h"
#include "main/harness/HeadlessHarness.h"
#include "tracking/scene/ImageTargetComponent.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point PROGRAM_START = Clock::now();

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    double median = 0, p95 = 0;
};
Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        return {};
    }
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

struct Sample {
    std::vector<double> frame, cpu, draw, calls;
};

// Steps the harness `frames` times, timing each frame whole and its parts.
Sample Measure(HeadlessHarness& h, GlesRenderer& r, int frames) {
    Sample s;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        h.Step();
        auto stepped = Clock::now();  // the GL calls are issued; the rasteriser may still work
        glFinish();
        auto t1 = Clock::now();
        const auto& st = r.LastFrame();
        s.frame.push_back(Ms(t1 - t0));
        // The step without issuing the GL calls, with building the draw list.
        s.cpu.push_back(Ms(stepped - t0) - st.drawMilliseconds + st.buildMilliseconds);
        s.draw.push_back(st.drawMilliseconds);
        s.calls.push_back(st.drawCalls);
    }
    return s;
}

// The scene's list drawn with only the background, then with one kind of item besides it, to show
// where the drawing time goes; medians over `frames` frames.
std::string Parts(HeadlessHarness& h, GlesRenderer& r, int frames) {
    const char* names[] = {"background alone", "+ meshes", "+ shadows", "+ UI"};
    std::string line = "drawing:";
    for (int part = 0; part < 4; ++part) {
        std::vector<double> t;
        for (int i = 0; i < frames; ++i) {
            h.Step();
            glFinish();
            DrawList list = r.LastDrawList();
            if (part != 1) {
                list.meshes.clear();
            }
            if (part != 2) {
                list.shadows.clear();
            }
            if (part != 3) {
                list.ui.clear();
            }
            auto t0 = Clock::now();
            r.Draw(list, h.GetLog());
            glFinish();
            t.push_back(Ms(Clock::now() - t0));
        }
        char text[64];
        std::snprintf(text, sizeof text, " %s %.2f ms", names[part], Summarise(t).median);
        line += text;
    }
    return line;
}

// Steps `frames` frames, each finished before the next.
void StepFinished(HeadlessHarness& h, int frames) {
    for (int i = 0; i < frames; ++i) {
        h.Step();
        glFinish();
    }
}

// Creating the context and drawing one frame of a bare engine; milliseconds, or < 0.
double ContextAndFrame(const GlesRenderer::Settings& settings) {
    auto t0 = Clock::now();
    std::string error;
    auto context = EglOffscreenContext::Create(error);
    auto renderer = context ? GlesRenderer::Create(settings, error) : nullptr;
    if (!renderer) {
        return -1.0;
    }
    HeadlessHarness::Options options;
    HeadlessHarness bare(options);
    renderer->Render(bare.GetEngine());
    glFinish();
    return Ms(Clock::now() - t0);
}

// The same in a fresh process: this program with --context-only, which prints its time from its
// start to the frame drawn. < 0 when it cannot be run.
double ContextAndFrameInAFreshProcess() {
    int out[2];
    if (pipe(out) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char program[] = "/proc/self/exe";
    char flag[] = "--context-only";
    char* argv[] = {program, flag, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return std::atof(text.c_str());
}

Sample MeasureFloor(HeadlessHarness& h, GlesRenderer& r, int frames) {
    Sample s;
    for (int i = 0; i < frames; ++i) {
        h.Step();
        glFinish();
        DrawList floor = r.LastDrawList();
        floor.meshes.clear();
        floor.shadows.clear();
        floor.ui.clear();
        auto t0 = Clock::now();
        r.Draw(floor, h.GetLog());
        glFinish();
        s.frame.push_back(Ms(Clock::now() - t0));
        s.calls.push_back(r.LastFrame().drawCalls);
    }
    return s;
}

void Print(const char* name, const Sample& s, double floorMedian, double floorP95) {
    Stats f = Summarise(s.frame), c = Summarise(s.cpu), d = Summarise(s.calls);
    std::printf("%-10s frame %7.2f / %7.2f ms", name, f.median, f.p95);
    if (floorMedian > 0) {
        std::printf("  (%.2fx / %.2fx the floor, goal <= 2x)", f.median / floorMedian,
                    f.p95 / floorP95);
    }
    if (!s.cpu.empty()) {
        std::printf("  engine+list CPU %6.2f / %6.2f ms (goal <= 2 ms)", c.median, c.p95);
    }
    std::printf("  draw calls %.0f / %.0f (goal <= 60)\n", d.median, d.p95);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvanta-render-bench %s\n", engine::build::VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--context-only") == 0) {
            GlesRenderer::Settings settings;
            settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
            if (ContextAndFrame(settings) < 0) {
                return 1;
            }
            std::printf("%.3f\n", Ms(Clock::now() - PROGRAM_START));
            return 0;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(10, std::atoi(argv[++i]));
        } else {
            std::fprintf(
                stderr, "usage: morvanta-render-bench [--frames N] [--context-only] [--version]\n");
            return 2;
        }
    }
    std::string error;
    auto context = EglOffscreenContext::Create(error);
    if (!context) {
        std::fprintf(stderr, "morvanta-render-bench: no offscreen context: %s\n", error.c_str());
        return 1;
    }
    GlesRenderer::Settings settings;
    settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
    auto renderer = GlesRenderer::Create(settings, error);
    if (!renderer) {
        std::fprintf(stderr, "morvanta-render-bench: %s\n", error.c_str());
        return 1;
    }

    CameraChoice camera;
    // Both cards held still in view, so both dinosaurs stand in every measured frame.
    if (!ChooseCamera("virtual?motion=static", false, engine::ShippedFiles::RawFolder().string(),
                      camera, error)) {
        std::fprintf(stderr, "morvanta-render-bench: %s\n", error.c_str());
        return 1;
    }
    HeadlessHarness::Options options;
    // As the app runs in its window: the camera read and tracked on a thread of its own.
    options.makeTracking = camera.makeThreaded;
    options.addSystems = [&](engine::Engine& e) { renderer->Attach(e); };
    HeadlessHarness h(options);
    h.Step();
    glFinish();
    double startToFirst = Ms(Clock::now() - PROGRAM_START);
    std::printf("%s\nscreen 1080x1920, %d frames a scene\n", context->Description().c_str(),
                frames);

    // [SECTION] AR with both dinosaurs, and the floor frame of the same run
    // A returning user: the first-run tutorial, which covers the whole screen, was seen before.
    h.GetEngine().GetScenes().Load("ModeAR");
    h.Step();
    if (!PlayerPrefsController::instance) {
        std::fprintf(stderr, "morvanta-render-bench: the AR scene keeps no preferences\n");
        return 1;
    }
    PlayerPrefsController::instance->SetTutorial();
    h.GetEngine().GetScenes().Load("ModeAR");
    int shown = 0;
    for (int i = 0; i < 600 && shown < 2; ++i) {
        StepFinished(h, 1);
        shown = 0;
        for (auto* t : h.GetEngine().FindComponents<tracking::ImageTargetComponent>()) {
            shown += t->IsShown() ? 1 : 0;
        }
    }
    if (shown < 2) {
        // Without both dinosaurs the AR figures would measure an emptier frame than the app's.
        std::fprintf(stderr,
                     "morvanta-render-bench: the AR scene showed %d of its 2 dinosaurs in 600 "
                     "frames on the virtual camera; is the shipped tracker data built (build all "
                     "targets)? The app's log:\n",
                     shown);
        for (const auto& entry : h.GetLog().Entries()) {
            std::fprintf(stderr, "  %s\n", entry.text.c_str());
        }
        return 1;
    }
    Sample floor = MeasureFloor(h, *renderer, frames);
    Sample ar = Measure(h, *renderer, frames);
    size_t arMeshes = renderer->LastFrame().meshes;
    const std::string arParts = Parts(h, *renderer, std::max(10, frames / 4));

    // [SECTION] the 3D scene
    h.GetEngine().GetScenes().Load("Mode3D");
    StepFinished(h, 30);  // half a second
    Sample mode3d = Measure(h, *renderer, frames);
    const std::string mode3dParts = Parts(h, *renderer, std::max(10, frames / 4));

    Stats fl = Summarise(floor.frame);
    Print("floor", floor, 0, 0);
    Print("AR", ar, fl.median, fl.p95);
    std::printf("           (%zu meshes drawn) %s\n", arMeshes, arParts.c_str());
    Print("3D", mode3d, fl.median, fl.p95);
    std::printf("           %s\n", mode3dParts.c_str());

    // [SECTION] start-up: context and one frame on their own, against the app's start
    const double contextAndFrame = ContextAndFrame(settings);
    context->MakeCurrent();
    const double fresh = ContextAndFrameInAFreshProcess();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.1f MB (goal <= 200 MB)\n", usage.ru_maxrss / 1024.0);
    std::printf(
        "start to first drawn frame %.1f ms; context + one frame %.1f ms; ratio %.2fx "
        "(goal <= 3x)\n",
        startToFirst, contextAndFrame, startToFirst / contextAndFrame);
    if (fresh > 0) {
        std::printf(
            "  against context + one frame in a fresh process %.1f ms (loading the driver too): "
            "ratio %.2fx (goal <= 3x)\n",
            fresh, startToFirst / fresh);
    } else {
        std::printf("  (context + one frame in a fresh process could not be measured)\n");
    }
    return 0;
}
