#include "main/harness/HeadlessHarness.h"

#include <cmath>

#include "app/AppStatics.h"
#include "engine/BuildInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInputSystem.h"
#include "scenes/SceneCatalogue.h"

namespace fs = std::filesystem;

HeadlessHarness::HeadlessHarness() : HeadlessHarness(Options{}) {}

HeadlessHarness::HeadlessHarness(Options options) : _options(std::move(options)) {
    EnsureFolders();
    Launch();
}

HeadlessHarness::~HeadlessHarness() {
    _engine.reset();
    ResetAppStatics();
    if (_ownsFolders) {
        std::error_code ec;
        fs::remove_all(_options.paths.dataDir.parent_path(), ec);
    }
}

void HeadlessHarness::EnsureFolders() {
    AppPaths& p = _options.paths;
    if (p.dataDir.empty() || p.configDir.empty() || p.picturesDir.empty()) {
        fs::path root = MakeTempFolder("run");
        if (p.dataDir.empty()) {
            p.dataDir = root / "data";
        }
        if (p.configDir.empty()) {
            p.configDir = root / "config";
        }
        if (p.picturesDir.empty()) {
            p.picturesDir = root / "pictures";
        }
        _ownsFolders = p.dataDir.parent_path() == root;
    }
    if (p.rawFilesDir.empty()) {
        p.rawFilesDir = AppPaths::FromEnvironment().rawFilesDir;
    }
    for (const fs::path& dir : {p.dataDir, p.configDir, p.picturesDir}) {
        fs::create_directories(dir);
    }
}

void HeadlessHarness::Launch() {
    _engine.reset();
    ResetAppStatics();
    engine::EngineConfig config;
    config.app.version = _options.version.value_or(engine::build::VERSION);
    config.app.persistentDataPath = _options.paths.dataDir;
    config.app.rawFilesPath = _options.paths.rawFilesDir;
    config.app.platform = engine::Platform::LinuxHeadless;
    config.preferencesFile = _options.paths.PreferencesFile();
    config.screenWidth = _options.screenWidth;
    config.screenHeight = _options.screenHeight;
    config.screenDpi = _options.screenDpi;
    config.echoLog = _options.echoLog;
    _engine = std::make_unique<engine::Engine>(config);
    _engine->GetScenes().SetLoadDelayFrames(_options.loadDelayFrames);
    SetUpApp(*_engine);
    if (_options.addSystems) {
        _options.addSystems(*_engine);
    }
    _engine->Boot();
}

void HeadlessHarness::Restart() {
    _engine->Shutdown();
    Launch();
}

void HeadlessHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _engine->Step(_options.frameTime);
    }
}

void HeadlessHarness::StepSeconds(double seconds) {
    int frames = static_cast<int>(std::ceil(seconds / _options.frameTime - 1e-9));
    Step(frames < 0 ? 0 : frames);
}

void HeadlessHarness::TouchDown(int finger, engine::Vector2 position) {
    _engine->GetInput().InjectTouchDown(finger, position);
}
void HeadlessHarness::TouchMove(int finger, engine::Vector2 position) {
    _engine->GetInput().InjectTouchMove(finger, position);
}
void HeadlessHarness::TouchUp(int finger, engine::Vector2 position) {
    _engine->GetInput().InjectTouchUp(finger, position);
}

void HeadlessHarness::Tap(engine::Vector2 position) {
    TouchDown(0, position);
    Step();
    TouchUp(0, position);
    Step();
}

bool HeadlessHarness::TapObject(std::string_view name) {
    engine::SceneObject* object = Find(name);
    auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        return false;
    }
    Tap(rect->ScreenRect().Center());
    return true;
}

engine::SceneObject* HeadlessHarness::ObjectAt(engine::Vector2 position) {
    auto* ui = _engine->GetSystem<engine::UiInputSystem>();
    if (!ui) {
        return nullptr;
    }
    engine::RectTransform* element = ui->HitTest(*_engine, position).element.Get();
    return element ? &element->Object() : nullptr;
}

void HeadlessHarness::PressBack() {
    BackDown();
    Step();
    BackUp();
    Step();
}
void HeadlessHarness::BackDown() {
    _engine->GetInput().InjectBackKey(true);
}
void HeadlessHarness::BackUp() {
    _engine->GetInput().InjectBackKey(false);
}

void HeadlessHarness::TurnDevice(engine::DeviceOrientation orientation) {
    _engine->GetScreen().SetDeviceOrientation(orientation);
}

std::string HeadlessHarness::ActiveSceneName() const {
    return _engine->GetScenes().ActiveSceneName();
}

engine::SceneObject* HeadlessHarness::Find(std::string_view nameOrPath) const {
    return _engine->FindObject(nameOrPath);
}

int HeadlessHarness::LastRequestedScene() const {
    const auto& requests = _engine->GetScenes().Requests();
    return requests.empty() ? -1 : requests.back().index;
}
