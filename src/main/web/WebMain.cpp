// The app's web site: the page's script loads this program with the shipped files and calls its
// main, which starts the app on the page's canvas (or, for the site's tests, the tour).
//   (nothing)              the app on the phone's camera, tracked on a Web Worker
//   ?camera=virtual        the built-in virtual camera instead (both cards, held at a slant)
//   ?screen=WxH            an emulated phone screen of that size, shown scaled on the page
//   ?tour                  the shipped tour, its pictures published for the tests
//   ?bench=mode3d          the 3D scene's frame time (each frame finished), published for the
//                          site's benchmark
//   ?verbose               the app's log at information level in the console
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "backend/gles/GlesRenderer.h"
#include "backend/web/WebCanvas.h"
#include "backend/web/WebPage.h"
#include "engine/ShippedFiles.h"
#include "engine/Transform.h"
#include "engine/ui/UiGroup.h"
#include "main/runner/ScreenshotFile.h"
#include "main/runner/ShippedTour.h"
#include "main/runner/TreeDump.h"
#include "main/web/WebApp.h"
#include "tracking/scene/ImageTargetComponent.h"

namespace fs = std::filesystem;

namespace {

bool ParseScreen(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 160 || h < 160 ||
        w > 8192 || h > 8192) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// The AR frame as it was drawn last: the camera picture's frame number, size and crop on the
// screen, the 16 grey levels at the middle of the blocks of a frame-number strip along the
// picture's top edge (the test videos carry one: morvanta-target record), and each shown card's
// corners as drawn on the screen (its pose through the AR camera's view and projection).
nlohmann::json DrawnAR(HeadlessHarness& harness, const GlesRenderer& renderer) {
    const DrawList& list = renderer.LastDrawList();
    const DrawList::Background& bg = list.background;
    const float sw = static_cast<float>(renderer.ScreenWidth());
    const float sh = static_cast<float>(renderer.ScreenHeight());
    nlohmann::json out{{"screen", {sw, sh}}, {"cards", nlohmann::json::array()}};
    if (bg.rgb && bg.width > 0 && bg.height > 0) {
        nlohmann::json stamp = nlohmann::json::array();
        const int left = (bg.width - 16 * 8) / 2;
        for (int bit = 0; bit < 16 && left >= 0 && bg.height > 8; ++bit) {
            const uint8_t* p = bg.rgb + (4 * bg.width + left + bit * 8 + 4) * 3;
            stamp.push_back((p[0] + p[1] + p[2]) / 3);
        }
        out["picture"] = {{"frame", bg.frame},
                          {"width", bg.width},
                          {"height", bg.height},
                          {"crop", {bg.u0, bg.v0, bg.u1, bg.v1}},
                          {"stamp", stamp}};
    }
    if (!list.camera.present) {
        return out;
    }
    for (auto* target : harness.GetEngine().FindComponents<tracking::ImageTargetComponent>()) {
        nlohmann::json card{{"name", target->Object().Name()}, {"shown", target->IsShown()}};
        if (target->IsShown()) {
            engine::Transform& t = target->GetTransform();
            const glm::mat4 pose =
                glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
            nlohmann::json drawn = nlohmann::json::array();
            // The card's corners in card space (0.1 m x 0.07 m, as the shipped tracker data says):
            // top-left, top-right, bottom-right, bottom-left.
            for (glm::vec2 uv :
                 {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
                const glm::vec4 point((uv.x - 0.5f) * 0.100f, 0.0f, (uv.y - 0.5f) * 0.070f, 1.0f);
                const glm::vec4 clip = list.camera.projection * list.camera.view * pose * point;
                const glm::vec2 ndc = glm::vec2(clip) / clip.w;
                drawn.push_back({(ndc.x + 1.0f) * 0.5f * sw, (1.0f - ndc.y) * 0.5f * sh});
            }
            card["drawn"] = drawn;
        }
        out["cards"].push_back(card);
    }
    return out;
}

// What the page's tests read of the app: "app" (the app's state), "screen", "ar" (the AR frame as
// drawn, DrawnAR), "shown:NAME" (true when the object is active and its UI groups' combined
// opacity is above 0), or an object's name or path (its dump with its components).
std::string Inspect(WebApp& app, const std::string& what) {
    HeadlessHarness& harness = app.Harness();
    engine::Engine& engine = harness.GetEngine();
    if (what == "ar") {
        return DrawnAR(harness, app.Renderer()).dump();
    }
    if (what == "app") {
        nlohmann::json app = TreeDump::App(engine);
        app["scene"] = harness.ActiveSceneName();
        return app.dump();
    }
    if (what == "screen") {
        return TreeDump::Screen(engine).dump();
    }
    if (what.rfind("shown:", 0) == 0) {
        engine::SceneObject* object = harness.Find(what.substr(6));
        bool shown = object && object->ActiveInHierarchy() &&
                     engine::UiGroup::StateOf(*object).opacity > 0.0f;
        return shown ? "true" : "false";
    }
    engine::SceneObject* object = harness.Find(what);
    return object ? TreeDump::Object(*object, false).dump() : "null";
}

// The tour drawn on the page's WebGL context, its pictures in the page's file system.
struct TourDrawing {
    std::unique_ptr<WebCanvas> canvas;
    std::unique_ptr<GlesRenderer> renderer;
};

int RunTourInPage(const WebAppOptions& options) {
    std::string error;
    auto drawing = std::make_shared<TourDrawing>();
    drawing->canvas = WebCanvas::Create("#canvas", error);
    if (drawing->canvas) {
        GlesRenderer::Settings settings;
        settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
        settings.paceFrames = false;
        drawing->renderer = GlesRenderer::Create(settings, error);
    }
    if (!drawing->renderer) {
        std::fprintf(stderr, "morvanta: the tour cannot draw here: %s\n", error.c_str());
        webpage::Publish("tour", nlohmann::json{{"exit", 2}, {"error", error}}.dump());
        return 2;
    }
    CameraChoice camera;
    if (!ChooseCamera("virtual?motion=held", false, engine::ShippedFiles::RawFolder().string(),
                      camera, error)) {
        webpage::Publish("tour", nlohmann::json{{"exit", 2}, {"error", error}}.dump());
        return 2;
    }
    TourSettings tour;
    tour.screenWidth = options.screenWidth > 0 ? options.screenWidth : 1080;
    tour.screenHeight = options.screenHeight > 0 ? options.screenHeight : 1920;
    tour.makeTracking = camera.make;
    tour.outDir = "/tour";
    tour.verbose = options.verbose;
    tour.attachDrawing = [drawing](ScenarioRunSettings& settings) -> std::shared_ptr<void> {
        GlesRenderer* renderer = drawing->renderer.get();
        settings.harness.addSystems = [renderer](engine::Engine& e) { renderer->Attach(e); };
        settings.devices.screenshot = [](HeadlessHarness& harness, const fs::path& file,
                                         std::string& message) {
            return WriteScreenshotFile(harness.GetEngine(), file, message);
        };
        return drawing;
    };
    std::vector<fs::path> pictures;
    int result = RunShippedTour(tour, pictures);
    nlohmann::json published{{"exit", result}, {"pictures", nlohmann::json::array()}};
    for (const fs::path& picture : pictures) {
        published["pictures"].push_back(picture.string());
    }
    webpage::Publish("tour", published.dump());
    return result;
}

// The 3D scene's whole frame (engine step, draw list, GL, finished before the next, as a shown
// frame is), measured as the native render benchmark measures it.
int RunBenchInPage(const WebAppOptions& options) {
    std::string error;
    TourDrawing drawing;
    drawing.canvas = WebCanvas::Create("#canvas", error);
    if (drawing.canvas) {
        GlesRenderer::Settings settings;
        settings.uiArtDir = engine::ShippedFiles::AssetsFolder() / "ui";
        settings.paceFrames = false;
        drawing.renderer = GlesRenderer::Create(settings, error);
    }
    if (!drawing.renderer) {
        webpage::Publish("bench", nlohmann::json{{"error", error}}.dump());
        return 2;
    }
    HeadlessHarness::Options h;
    h.screenWidth = options.screenWidth > 0 ? options.screenWidth : 1080;
    h.screenHeight = options.screenHeight > 0 ? options.screenHeight : 1920;
    GlesRenderer* renderer = drawing.renderer.get();
    h.addSystems = [renderer](engine::Engine& e) { renderer->Attach(e); };
    HeadlessHarness harness(h);
    auto finishedFrame = [&] {
        harness.Step();
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the frame
    };
    finishedFrame();
    harness.GetEngine().GetScenes().Load("Mode3D");
    for (int i = 0; i < 30; ++i) {
        finishedFrame();
    }
    std::vector<double> frames, cpu;
    for (int i = 0; i < 120; ++i) {
        double start = webpage::Now();
        finishedFrame();
        frames.push_back((webpage::Now() - start) * 1000.0);
        cpu.push_back(renderer->LastFrame().drawMilliseconds);
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    nlohmann::json result{{"scene", harness.ActiveSceneName()},
                          {"screen", std::to_string(harness.GetEngine().GetScreen().Width()) + "x" +
                                         std::to_string(harness.GetEngine().GetScreen().Height())},
                          {"frames", frames.size()},
                          {"medianMs", frames[frames.size() / 2]},
                          {"p95Ms", frames[frames.size() * 95 / 100]},
                          {"drawCpuMs", cpu[cpu.size() / 2]},
                          {"drawCalls", renderer->LastFrame().drawCalls}};
    webpage::Publish("bench", result.dump());
    return 0;
}

WebApp* g_app = nullptr;  // lives as long as the page

}  // namespace

int main() {
    // The page's file system holds the shipped files where the site's package put them.
    setenv("MORVANTA_SHARE_DIR", "/share/morvanta", 1);
    std::map<std::string, std::string> parameters = webpage::Parameters();
    WebAppOptions options;
    options.verbose = parameters.count("verbose") > 0;
    if (auto camera = parameters.find("camera"); camera != parameters.end()) {
        if (camera->second == "virtual") {
            options.camera = "virtual?motion=held";
        } else {
            std::fprintf(stderr,
                         "morvanta: ?camera=%s is not a camera the page knows (virtual: the "
                         "built-in virtual camera); the phone's camera is used\n",
                         camera->second.c_str());
        }
    }
    if (auto screen = parameters.find("screen"); screen != parameters.end()) {
        if (!ParseScreen(screen->second, options.screenWidth, options.screenHeight)) {
            std::fprintf(stderr,
                         "morvanta: ?screen=%s is not a screen size (WxH, from 160 to 8192 "
                         "each); the page's own size is used\n",
                         screen->second.c_str());
        }
    }
    if (parameters.count("tour")) {
        return RunTourInPage(options);
    }
    if (parameters.count("bench")) {
        return RunBenchInPage(options);
    }
    std::string error;
    std::unique_ptr<WebApp> app = WebApp::Create(options, error);
    if (!app) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        webpage::Announce("failed", error);
        return 1;
    }
    g_app = app.release();
    webpage::ExposeInspector(
        [](const std::string& what) { return g_app ? Inspect(*g_app, what) : "null"; });
    webpage::RunFrames([](double seconds) { return g_app && g_app->Frame(seconds); });
    return 0;
}
