/*
 * Builds a small engine around the image tracker controller, so tests can script the tracking and
 * observe what the controller does to targets and buttons. The rig's constructor creates a
 * temporary folder, adds the scripted tracking, registers a scene, boots and takes one step; by
 * then the scene is built and started and the accessors can be used. A test then changes the
 * script through Tracking(), steps, and reads the targets, the log or the recorded calls. The
 * engine owns the tracking and the scene objects, and the rig keeps plain pointers to them.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ModeSceneControllerBase.h"
#include "ar/ImageTrackerController.h"
#include "ar/RotateWithOneFinger.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"
#include "tracking/ScriptedTracking.h"
#include "tracking/scene/CameraBackgroundComponent.h"
#include "tracking/scene/ImageTargetComponent.h"
#include "tracking/scene/TrackingDriver.h"
#include "tracking/scene/TrackingService.h"

namespace artest {

// A mode scene controller that records the contract calls in one string:
// "deactivate;remove(trex);remove(-);add(trex);activate;".
class RecordingModeController : public ModeSceneControllerBase {
public:
    // Grows over the whole life of the scene, so a test interested in one step has to clear it
    // first. Keeping one string lets a single comparison check both the calls and their order.
    std::string calls;

    void AddComponentOnSubscribe(TrackerComponentBase* c) override { Record("add", c); }
    void RemoveComponentFromSubscribe(TrackerComponentBase* c) override { Record("remove", c); }
    void OnActiveAnimButtons() override { calls += "activate;"; }
    void OnDeactiveAnimButtons() override { calls += "deactivate;"; }

private:
    void Record(const char* what, TrackerComponentBase* c) {
        // A null component is written as "-" and not dereferenced. Otherwise the entry carries the
        // name of the owning object, not the image target's name.
        calls += std::string(what) + "(" + (c ? c->Object().Name() : std::string("-")) + ");";
    }
};

// One target object of a test scene.
struct Target {
    std::string object;      // object name
    std::string targetName;  // image target name
    std::string file;        // tracker data file ("" = none)
    tracking::TrackerDataStorage storage = tracking::TrackerDataStorage::RawFile;
    // None adds no dinosaur component, which gives a target that can be tracked but has no model
    // behaviour.
    enum class Model { TRex, Spinosaurus, None } model = Model::TRex;
    bool rotate = true;  // carries a RotateWithOneFinger
};

// An engine with a scripted tracking system and one scene holding a camera background, the
// given target objects (each with a model child and a saved-rotate child), a recording mode
// controller (unless left out) and the tracking driver.
class TrackerRig {
public:
    struct Settings {
        std::vector<Target> targets{
            {"trex", "trex", "trex.mtd"},
            {"spinosaurus", "spinosaurus", "spinosaurus.mtd", tracking::TrackerDataStorage::RawFile,
             Target::Model::Spinosaurus}};
        engine::Platform platform = engine::Platform::LinuxHeadless;
        bool modeController = true;
        bool cameraBackground = true;
        std::function<void(tracking::ScriptedTracking&)> script;  // before the scene opens
    };

    TrackerRig() : TrackerRig(Settings{}) {}
    explicit TrackerRig(Settings settings) : _settings(std::move(settings)) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvanta-ar-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs this writable string. The
        // unique folder keeps preferences and data of rigs running side by side apart.
        _folder = ::mkdtemp(pattern.data());
        engine::EngineConfig config;
        config.app.persistentDataPath = _folder / "data";
        config.app.rawFilesPath = "/opt/morvanta/raw";
        config.app.platform = _settings.platform;
        config.preferencesFile = _folder / "config" / "preferences.json";
        config.echoLog = false;
        _engine = std::make_unique<engine::Engine>(config);
        auto scripted = std::make_unique<tracking::ScriptedTracking>();
        // Taken before ownership moves into the service below; the pointer stays good until the
        // engine is destroyed.
        _tracking = scripted.get();
        // Runs before boot, so a script can prepare conditions that the controller meets at its
        // very start.
        if (_settings.script) {
            _settings.script(*_tracking);
        }
        _engine->AddSystem(
            std::make_unique<tracking::TrackingService>(*_engine, std::move(scripted)));
        // The callback keeps this rig's address. That holds because the rig can be neither copied,
        // having a unique_ptr member, nor moved, having its own destructor.
        _engine->GetScenes().Register("TrackerRig", [this](engine::Scene& s) { Build(s); });
        _engine->Boot();
        Step();  // built, created and started
    }
    ~TrackerRig() {
        // The engine goes first so that nothing still uses the folder when it is deleted. The
        // error_code form keeps a failed deletion from throwing out of the destructor.
        _engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }

    void Step(int frames = 1, double dt = 0.02) {
        for (int i = 0; i < frames; ++i) {
            _engine->Step(dt);
        }
    }

    engine::Engine& GetEngine() { return *_engine; }
    tracking::ScriptedTracking& Tracking() { return *_tracking; }
    ImageTrackerController& Controller() { return *_controller; }
    // Null when the settings leave out the mode controller; the other accessors return references
    // and need their object to exist.
    RecordingModeController* Mode() { return _mode; }
    tracking::ImageTargetComponent& TargetOf(const std::string& object) {
        return *_engine->FindObject(object)->GetComponent<tracking::ImageTargetComponent>();
    }
    engine::SceneObject& Object(const std::string& name) { return *_engine->FindObject(name); }
    size_t LogCount(const std::string& text) { return _engine->GetLog().Count(text); }

private:
    void Build(engine::Scene& scene) {
        if (_settings.cameraBackground) {
            scene.CreateObject("CameraBackground")
                .AddComponent<tracking::CameraBackgroundComponent>();
        }
        for (const Target& t : _settings.targets) {
            engine::SceneObject& object = scene.CreateObject(t.object);
            auto& image = object.AddComponent<tracking::ImageTargetComponent>();
            // The fields are filled in while the scene is still being built, ahead of the start
            // that the constructor's step brings.
            image._targetName = t.targetName;
            image._trackerDataFile = t.file;
            image._storage = t.storage;
            // Child names derive from the object name: "trex" gives "trexModel", "trexBody" below
            // it, and "trexSavedRotate".
            engine::SceneObject& model = object.CreateChild(t.object + "Model");
            model.CreateChild(t.object + "Body");
            engine::SceneObject& saved = object.CreateChild(t.object + "SavedRotate");
            if (t.model == Target::Model::TRex) {
                object.AddComponent<TRexComponent>();
            } else if (t.model == Target::Model::Spinosaurus) {
                object.AddComponent<SpinosaurusComponent>();
            }
            if (t.rotate) {
                // Points at a child of the same target, so both belong to the scene and go away
                // with it.
                object.AddComponent<RotateWithOneFinger>()._savedRotate = &saved;
            }
        }
        if (_settings.modeController) {
            _mode = &scene.CreateObject("ModeController").AddComponent<RecordingModeController>();
        }
        scene.CreateObject("TrackingDriver").AddComponent<tracking::TrackingDriver>();
        _controller =
            &scene.CreateObject("ImageTrackerController").AddComponent<ImageTrackerController>();
    }

    Settings _settings;
    std::filesystem::path _folder;
    std::unique_ptr<engine::Engine> _engine;
    tracking::ScriptedTracking* _tracking = nullptr;
    RecordingModeController* _mode = nullptr;
    ImageTrackerController* _controller = nullptr;
};

inline glm::mat4 CardAt(float x, float y, float z) {
    return tracking::ScriptedTracking::FacingCamera({x, y, z});
}

}  // namespace artest
