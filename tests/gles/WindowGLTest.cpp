// The app in its window on a virtual X server (Xvfb): the window opens and shows the emulated
// screen, a click on the menu's Tyrannosaurus button opens the 3D scene, Escape goes back.

#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "backend/gles/GlesRenderer.h"
#include "backend/sdl/SdlWindow.h"
#include "engine/ui/RectTransform.h"
#include "gles/GlTestContext.h"
#include "main/desktop/DesktopApp.h"

namespace {

namespace fs = std::filesystem;

// A private X server for this test program, on a display number no other server uses.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string binary;
        for (const char* c : candidates) {
            if (access(c, X_OK) == 0) {
                binary = c;
            }
        }
        if (binary.empty()) {
            error = "Xvfb is not installed (scripts/install-deps.sh installs xvfb)";
            return;
        }
        for (int n = 90 + getpid() % 50; n < 200; ++n) {
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                display = ":" + std::to_string(n);
                break;
            }
        }
        std::string d = display;
        _pid = fork();
        if (_pid == 0) {
            // The server ends with this test program, however the program ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(binary.c_str(), binary.c_str(), d.c_str(), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (_pid < 0) {
            error = "Xvfb could not be started";
            return;
        }
        fs::path socket = "/tmp/.X11-unix/X" + display.substr(1);
        // Up to a minute: a machine loaded with other tests may take seconds to start it.
        for (int i = 0; i < 1200 && !fs::exists(socket); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!fs::exists(socket)) {
            error = "Xvfb did not come up on " + display;
            return;
        }
        ok = true;
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }
    bool ok = false;
    std::string display;
    std::string error;

private:
    pid_t _pid = -1;
};

void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

void Click(DesktopApp& app, engine::Vector2 screenPoint) {
    engine::Vector2 w = app.Window().ScreenToWindow(screenPoint);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = app.Window().Id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(std::lround(w.x));
    e.button.y = static_cast<int>(std::lround(w.y));
    Push(e);
    app.RunFrame();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    Push(e);
    app.RunFrame();
}

void Key(DesktopApp& app, SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = app.Window().Id();
    e.key.keysym.sym = key;
    Push(e);
    app.RunFrame();
    e.type = SDL_KEYUP;
    Push(e);
    app.RunFrame();
}

bool RunUntilScene(DesktopApp& app, const std::string& scene, int frames = 120) {
    for (int i = 0; i < frames && app.Harness().ActiveSceneName() != scene; ++i) {
        app.RunFrame();
    }
    return app.Harness().ActiveSceneName() == scene;
}

TEST(Window, ClickOnTheTyrannosaurusOpensThe3DSceneAndEscapeGoesBack) {
    VirtualDisplay x;
    if (!x.ok) {
        if (GlRequired()) {
            FAIL() << "no virtual display (MORVANTA_REQUIRE_GL is set): " << x.error;
        }
        GTEST_SKIP() << x.error;
    }
    GlTestContext::Get().ReleaseCurrent();
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path folder = fs::temp_directory_path() / ("morvanta-window-" + std::to_string(getpid()));
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    RunnerOptions options;
    options.paths.dataDir = folder / "data";
    options.paths.configDir = folder / "config";
    options.paths.picturesDir = folder / "pictures";
    {
        std::string error;
        auto app = DesktopApp::Create(options, nullptr, error);
        ASSERT_TRUE(app) << error;
        app->RunFrame();  // the splash's first frame sets the app up, as on a phone
        app->Harness().GetEngine().GetScenes().Load("Menu");
        ASSERT_TRUE(RunUntilScene(*app, "Menu"));
        for (int i = 0; i < 10; ++i) {
            app->RunFrame();
        }

        // The window shows the emulated screen: its picture, scaled back to the screen's size,
        // matches what the renderer drew (the menu's green and sand).
        app->Window().RequestCapture();
        app->RunFrame();
        SdlWindow& window = app->Window();
        ASSERT_GT(window.CapturedWidth(), 0);
        auto drawn = app->Renderer().ReadScreen();
        int matched = 0, probes = 0;
        for (float fy = 0.05f; fy < 1.0f; fy += 0.1f) {
            for (float fx = 0.05f; fx < 1.0f; fx += 0.1f) {
                engine::Vector2 s{fx * drawn->Width(), fy * drawn->Height()};
                engine::Vector2 w = window.ScreenToWindow(s);
                int wx = static_cast<int>(w.x), wy = static_cast<int>(w.y);
                const uint8_t* pw = window.CapturedPixels().data() +
                                    (static_cast<size_t>(wy) * window.CapturedWidth() + wx) * 4;
                Rgba ps = PixelAt(*drawn, static_cast<int>(s.x), static_cast<int>(s.y));
                ++probes;
                if (std::abs(pw[0] - ps.r) < 24 && std::abs(pw[1] - ps.g) < 24 &&
                    std::abs(pw[2] - ps.b) < 24) {
                    ++matched;
                }
            }
        }
        // Probes on a glyph's or an edge's scaled pixels may differ; most of the screen is flat.
        EXPECT_GE(matched, probes * 9 / 10) << matched << " of " << probes << " probes match";

        // The menu at rest is not shown again frame after frame: the window keeps its picture.
        for (int i = 0; i < 30; ++i) {
            app->RunFrame();
        }
        const int64_t shown = app->FramesShown();
        for (int i = 0; i < 20; ++i) {
            app->RunFrame();
        }
        EXPECT_EQ(app->FramesShown(), shown) << "a screen where nothing moves is not drawn again";

        auto* button = app->Harness().FindComponent<engine::RectTransform>("MenuTRexButton");
        ASSERT_NE(button, nullptr);
        Click(*app, button->ScreenRect().Center());
        EXPECT_TRUE(RunUntilScene(*app, "Mode3D")) << app->Harness().ActiveSceneName();

        // The 3D scene stands in landscape: the window turns with the phone's screen, its width
        // and height swapped.
        for (int i = 0; i < 10; ++i) {
            app->RunFrame();
        }
        int ww = 0, wh = 0;
        window.WindowSize(ww, wh);
        EXPECT_GT(ww, wh) << "the window turned with the screen";

        // The window's picture changed with the scene: the menu's green is gone from the middle.
        app->Window().RequestCapture();
        app->RunFrame();
        const float sw = static_cast<float>(app->Renderer().ScreenWidth());
        const float sh = static_cast<float>(app->Renderer().ScreenHeight());
        ASSERT_GT(sw, sh) << "the 3D scene is drawn in landscape";
        engine::Vector2 mid = window.ScreenToWindow({sw * 0.5f, sh * 0.45f});
        const int dw = window.CapturedWidth(), dh = window.CapturedHeight();
        // The capture is in drawable pixels; the point in window points.
        const int mx = static_cast<int>(mid.x * static_cast<float>(dw) / static_cast<float>(ww));
        const int my = static_cast<int>(mid.y * static_cast<float>(dh) / static_cast<float>(wh));
        ASSERT_TRUE(mx >= 0 && my >= 0 && mx < dw && my < dh) << mx << ", " << my;
        const uint8_t* pm =
            window.CapturedPixels().data() + (static_cast<size_t>(my) * dw + mx) * 4;
        Rgba menuThere = PixelAt(*drawn, drawn->Width() / 2, drawn->Height() * 45 / 100);
        EXPECT_GT(std::abs(pm[0] - menuThere.r) + std::abs(pm[1] - menuThere.g) +
                      std::abs(pm[2] - menuThere.b),
                  60);

        // Escape is the phone's back key: the 3D scene goes back to the menu.
        Key(*app, SDLK_ESCAPE);
        EXPECT_TRUE(RunUntilScene(*app, "Menu", 240))
            << app->Harness().ActiveSceneName() << " paused " << app->Paused();
        EXPECT_FALSE(app->Harness().QuitRequested());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
