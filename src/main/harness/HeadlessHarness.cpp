/*
 * Builds the app's engine with its services and drives it frame by frame with injected input.
 * Launch is the one place an engine is made: the constructor, Restart and KillAndLaunch go through
 * it, while the options and folders outlive each engine, so saved files carry over. Input is
 * injected between frames and a press and its release are kept apart by a Step. Pointers and
 * references to the engine, its systems or its objects do not survive a launch.
 */
#include "main/harness/HeadlessHarness.h"

#include <cmath>
#include <map>

#include "app/AppStatics.h"
#include "backend/jpeg/TurboJpegEncoder.h"
#include "engine/BuildInfo.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInputSystem.h"
#include "scenes/SceneCatalogue.h"
#include "services/FolderGallery.h"
#include "services/RecordingDocumentService.h"
#include "services/RecordingShareService.h"
#include "tracking/scene/TrackingService.h"

namespace fs = std::filesystem;

// Puts aimed fingers on their element's rectangle in the UI input point of each frame, just
// before the UI hit-tests the touches (systems run in the order added; the harness adds this
// one last, and the mixing point comes after every animation).
class HeadlessHarness::TouchAim : public engine::EngineSystem {
public:
    // `placed` is unset until Mix first puts the finger on the element, which is how Mix tells a
    // finger that is not down yet from one that has lifted.
    struct Aim {
        engine::Ref<engine::RectTransform> element;
        std::optional<engine::Vector2> placed;
    };

    void Mix(engine::Engine& engine) override {
        engine::Input& input = engine.GetInput();
        for (auto it = aims.begin(); it != aims.end();) {
            const engine::Touch* touch = nullptr;
            for (const engine::Touch& t : input.Touches()) {
                touch = t.fingerId == it->first ? &t : touch;
            }
            engine::RectTransform* element = it->second.element.Get();
            if (touch && element) {
                engine::Vector2 at = element->ScreenRect().Center();
                input.AimTouch(it->first, at);
                it->second.placed = at;
            }
            // Kept through the frame the finger lifts in; gone once the finger is.
            bool gone = !touch && it->second.placed;
            // An aim set before its touch has no touch and no `placed`, so it waits. Once placed,
            // it goes in the first frame without the touch. An aim whose element no longer exists
            // goes at once, finger down or not. erase returns the next entry, which keeps the
            // loop's iterator valid.
            it = gone || !element ? aims.erase(it) : std::next(it);
        }
    }

    // Keyed by finger id, so a finger has one aim at a time.
    std::map<int, Aim> aims;
};

HeadlessHarness::HeadlessHarness() : HeadlessHarness(Options{}) {}

HeadlessHarness::HeadlessHarness(Options options) : _options(std::move(options)) {
    // Fills the gaps in _options.paths itself, so later launches find the same folders. Only a
    // temporary folder made here is remembered for removal; folders the caller gave are left
    // alone.
    _ownedFolder = PrepareRunFolders(_options.paths, "run");
    Launch();
}

HeadlessHarness::~HeadlessHarness() {
    // The engine goes first, while the statics and the files it worked with are still there.
    _engine.reset();
    ResetAppStatics();
    if (!_ownedFolder.empty()) {
        // A destructor must not throw, so a failed removal is ignored.
        std::error_code ec;
        fs::remove_all(_ownedFolder, ec);
    }
}

void HeadlessHarness::Launch() {
    // The old engine is gone before the statics are reset and the new one is made, so the harness
    // never holds two at once. _aim points at nothing valid until it is set again below.
    _engine.reset();
    ResetAppStatics();
    engine::EngineConfig config;
    config.app.version = _options.version.value_or(engine::build::VERSION);
    config.app.persistentDataPath = _options.paths.dataDir;
    config.app.rawFilesPath = _options.paths.rawFilesDir;
    config.app.platform = _options.platform;
    config.preferencesFile = _options.paths.PreferencesFile();
    config.screenWidth = _options.screenWidth;
    config.screenHeight = _options.screenHeight;
    config.screenDpi = _options.screenDpi;
    config.echoLog = _options.echoLog;
    _engine = std::make_unique<engine::Engine>(config);
    _engine->GetScenes().SetLoadDelayFrames(_options.loadDelayFrames);
    SetUpApp(*_engine);
    // The platform's services, headless: the gallery is the Pictures folder, shares are recorded.
    auto& encoder = _engine->AddSystem(std::make_unique<backend::TurboJpegEncoder>());
    // The factories run at every launch, because the engine owns what they make and takes it along
    // when it is destroyed.
    if (_options.makeGallery) {
        _engine->AddSystem(_options.makeGallery(*_engine, encoder));
    } else {
        _engine->AddSystem(
            std::make_unique<services::FolderGallery>(_options.paths.picturesDir, encoder));
    }
    if (_options.makeShare) {
        _engine->AddSystem(_options.makeShare(*_engine));
    } else {
        _engine->AddSystem(std::make_unique<services::RecordingShareService>(_engine->GetLog()));
    }
    if (_options.makeDocuments) {
        _engine->AddSystem(_options.makeDocuments(*_engine));
    } else {
        _engine->AddSystem(std::make_unique<services::RecordingDocumentService>(_engine->GetLog()));
    }
    if (_options.makeTracking) {
        // Tracking is swapped inside a service the engine already has, not added as a system, so
        // this has to follow SetUpApp.
        _engine->GetSystem<tracking::TrackingService>()->Replace(_options.makeTracking());
    }
    auto aim = std::make_unique<TouchAim>();
    // Taken before the move hands the ownership to the engine.
    _aim = aim.get();
    _engine->AddSystem(std::move(aim));
    // Systems added here come after the aim and before Boot.
    if (_options.addSystems) {
        _options.addSystems(*_engine);
    }
    _engine->Boot();
}

tracking::TrackingSystem& HeadlessHarness::Tracking() {
    return _engine->GetSystem<tracking::TrackingService>()->System();
}

void HeadlessHarness::Restart() {
    // The Shutdown is the whole difference from KillAndLaunch.
    _engine->Shutdown();
    Launch();
}

void HeadlessHarness::KillAndLaunch() {
    // The engine goes without Shutdown: nothing is paused, quit or saved.
    Launch();
}

void HeadlessHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _engine->Step(_options.frameTime);
    }
}

void HeadlessHarness::StepSeconds(double seconds) {
    // The small subtraction absorbs rounding: 0.5 s at 1/60 s a frame is 30 frames, but a quotient
    // a hair above 30 would be rounded up to 31 without it. 0.51 s gives 30.6 and so 31 frames; a
    // negative time gives none.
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

// Uses finger 0, so a finger held down across a tap needs another number.
void HeadlessHarness::Tap(engine::Vector2 position) {
    TouchDown(0, position);
    Step();
    TouchUp(0, position);
    Step();
}

engine::Vector2 HeadlessHarness::AimAt(int finger, engine::RectTransform& element) {
    // Replaces an earlier aim of this finger and forgets where that one put it.
    _aim->aims[finger] = {engine::Ref<engine::RectTransform>(&element), std::nullopt};
    return element.ScreenRect().Center();
}

void HeadlessHarness::ClearAim(int finger) {
    _aim->aims.erase(finger);
}

// Empty both for a finger without an aim and for one not yet placed.
std::optional<engine::Vector2> HeadlessHarness::AimedPoint(int finger) const {
    auto found = _aim->aims.find(finger);
    return found == _aim->aims.end() ? std::nullopt : found->second.placed;
}

bool HeadlessHarness::TapObject(std::string_view name) {
    engine::SceneObject* object = Find(name);
    auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        return false;
    }
    // Aimed before the touch goes down, so the first Step already corrects its position.
    engine::Vector2 at = AimAt(0, *rect);
    TouchDown(0, at);
    Step();
    // `at` serves when the finger was never placed, as when the element went away during the first
    // frame. `rect` is not used after that Step for the same reason.
    TouchUp(0, AimedPoint(0).value_or(at));
    Step();
    // Without this, finger 0 pressed again in the very next frame would be pulled to this element.
    ClearAim(0);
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
    // The newest request, which need not be the active scene yet.
    return requests.empty() ? -1 : requests.back().index;
}
