// morvanta-quiet-bench: CPU time per minute on screens where nothing moves, as the app's window
// runs them (60 frames a second), with quiet frames (a frame that would draw the picture already
// shown draws nothing and is not shown) against drawing every frame, measured in the same run.
//
// Screens: the main menu, the privacy policy and a tutorial page after its animation, each
// reached and settled first. For each: the process's CPU time (every thread, the software
// rasteriser's too) over the measured frames, as seconds per minute of the app at 60 frames a
// second, in cores (CPU seconds per second), for both ways, and their ratio. Goal: at most 5 % of
// one core with quiet frames. Every drawn frame is finished (glFinish) before the next, as a shown
// frame is; showing it in the window (a scaled copy and a swap) is not counted, so the figures
// for drawing every frame are a floor of what the window spent.

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "backend/gles/EglOffscreenContext.h"
#include "backend/gles/GlesRenderer.h"
#include "engine/BuildInfo.h"
#include "engine/Preferences.h"
#include "engine/ShippedFiles.h"
#include "main/harness/HeadlessHarness.h"

namespace {

constexpr double FPS = 60.0;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Screen {
    const char* name;
    std::function<void(HeadlessHarness&)> reach;  // from the first frame to the screen at rest
};

const Screen SCREENS[] = {
    {"menu",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("Menu");
         h.StepSeconds(1.5);
     }},
    {"privacy",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("FamiliesPrivacyPolicy");
         h.StepSeconds(1.5);
     }},
    {"tutorial",
     [](HeadlessHarness& h) {
         h.GetEngine().GetScenes().Load("Tutorial");
         h.StepSeconds(1.5);
         h.TapObject("TutorialNextButton");
         h.StepSeconds(1.5);
     }},
};

struct Figure {
    double coresQuiet = 0, coresRedraw = 0;
    int drawnQuiet = 0, frames = 0;
};

// CPU seconds a second of the app, over `frames` frames of the screen as it is now.
double Cores(HeadlessHarness& h, int frames, int& drawn) {
    drawn = 0;
    const double start = CpuSeconds();
    for (int i = 0; i < frames; ++i) {
        h.Step();
        if (!h.GetEngine().FrameChangedNothingDrawn()) {
            glFinish();
            ++drawn;
        }
    }
    const double seconds = frames / FPS;
    return (CpuSeconds() - start) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvanta-quiet-bench %s\n", engine::build::VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::clamp(std::atof(argv[++i]), 1.0, 600.0);
        } else {
            std::fprintf(stderr,
                         "usage: morvanta-quiet-bench [--seconds S] [--version]\n"
                         "  --seconds S  app time measured per screen and way (default 5)\n");
            return 2;
        }
    }
    std::string error;
    auto context = EglOffscreenContext::Create(error);
    if (!context) {
        std::fprintf(stderr, "morvanta-quiet-bench: no offscreen context: %s\n", error.c_str());
        return 1;
    }
    GlesRenderer::Settings settings;
    settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
    auto renderer = GlesRenderer::Create(settings, error);
    if (!renderer) {
        std::fprintf(stderr, "morvanta-quiet-bench: %s\n", error.c_str());
        return 1;
    }
    const int frames = static_cast<int>(seconds * FPS);
    std::printf("%s\nscreen 1080x1920, %d frames (%.0f s at %.0f fps) a screen and way\n",
                context->Description().c_str(), frames, seconds, FPS);
    bool met = true;
    for (const Screen& screen : SCREENS) {
        HeadlessHarness::Options options;
        options.frameTime = 1.0 / FPS;
        options.addSystems = [&](engine::Engine& e) { renderer->Attach(e); };
        HeadlessHarness h(options);
        h.Step();
        screen.reach(h);
        Figure f;
        f.frames = frames;
        int drawnRedraw = 0;
        renderer->SetRedrawEveryFrame(true);
        f.coresRedraw = Cores(h, frames, drawnRedraw);
        renderer->SetRedrawEveryFrame(false);
        f.coresQuiet = Cores(h, frames, f.drawnQuiet);
        const bool ok = f.coresQuiet <= 0.05;
        met = met && ok;
        std::printf(
            "%-9s drawing every frame %6.3f cores (%5.1f CPU s a minute)   quiet %6.4f cores "
            "(%5.2f CPU s a minute, %d of %d frames drawn)   %.1fx less   goal <= 0.05 cores: "
            "%s\n",
            screen.name, f.coresRedraw, f.coresRedraw * 60.0, f.coresQuiet, f.coresQuiet * 60.0,
            f.drawnQuiet, f.frames, f.coresRedraw / std::max(f.coresQuiet, 1e-9),
            ok ? "met" : "NOT MET");
    }
    return met ? 0 : 3;
}
