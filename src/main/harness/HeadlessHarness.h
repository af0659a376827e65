#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "main/harness/AppPaths.h"
#include "services/DocumentService.h"
#include "services/GalleryService.h"
#include "services/JpegEncoder.h"
#include "services/ShareService.h"
#include "tracking/TrackingSystem.h"

namespace engine {
class RectTransform;
}

// Runs the whole app without a window: builds it, steps frames with a chosen frame time, injects
// touches, keys and device turns, and reads the log, the active scene and object state. Tests and
// the scenario runner drive the app through it.
class HeadlessHarness {
public:
    struct Options {
        AppPaths paths;  // empty folders: fresh temporary ones, removed with the harness (see
                         // RunFolders)
        int screenWidth = 1080;
        int screenHeight = 1920;
        float screenDpi = 420.0f;
        double frameTime = 1.0 / 60.0;
        bool echoLog = false;
        int loadDelayFrames = 1;
        std::optional<std::string> version;  // unset: the build's version
        // Called at every launch once the app is set up: the runner adds its own systems (the
        // renderer) to the new engine.
        std::function<void(engine::Engine&)> addSystems;
        // Makes the tracking system of each launch (the camera's); unset: a scripted one.
        std::function<std::unique_ptr<tracking::TrackingSystem>()> makeTracking;
        // Makes the share service of each launch (the window runner's desktop one); unset: the
        // recording one, which logs each request.
        std::function<std::unique_ptr<services::ShareService>(engine::Engine&)> makeShare;
        // Makes the document service of each launch (the window runner's opens the desktop's
        // viewer); unset: the recording one, which logs each request.
        std::function<std::unique_ptr<services::DocumentService>(engine::Engine&)> makeDocuments;
        // Makes the gallery of each launch on the launch's JPEG encoder (a browser's downloads);
        // unset: the folder gallery in paths.picturesDir.
        std::function<std::unique_ptr<services::GalleryService>(engine::Engine&,
                                                                services::JpegEncoder&)>
            makeGallery;
        engine::Platform platform = engine::Platform::LinuxHeadless;
    };

    HeadlessHarness();
    explicit HeadlessHarness(Options options);
    ~HeadlessHarness();

    // [SECTION] launching
    // A new launch: every static of the app back to its initial value, a fresh engine reading
    // the same folders, the splash requested (it is built by the first Step).
    void Launch();
    // A clean quit (preferences saved), then a new launch with the same folders.
    void Restart();
    // The app killed where it stands, as a phone's system kills it: no pause, no quit, no save
    // (what it has not written to its folders is lost), then a new launch with the same folders.
    void KillAndLaunch();
    engine::Engine& GetEngine() { return *_engine; }
    const Options& GetOptions() const { return _options; }
    // The tracking system of this launch.
    tracking::TrackingSystem& Tracking();

    // [SECTION] time
    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of frame time have passed.
    void StepSeconds(double seconds);
    void SetFrameTime(double seconds) { _options.frameTime = seconds; }

    // [SECTION] input
    void TouchDown(int finger, engine::Vector2 position);
    void TouchMove(int finger, engine::Vector2 position);
    void TouchUp(int finger, engine::Vector2 position);
    // A press in one frame and a release in the next, at a screen position (pixels from the
    // top-left corner).
    void Tap(engine::Vector2 position);
    // Aims a finger at the centre of an element's rectangle as it is when the UI hit-tests the
    // frame's touches (after that frame's per-frame calls and animation), so that a control that
    // moves is touched where it is in the frame the finger touches it. Holds for the finger's
    // touches until it lifts or the aim is cleared. The rectangle's centre now is returned.
    engine::Vector2 AimAt(int finger, engine::RectTransform& element);
    void ClearAim(int finger);
    // Where an aimed finger was last put (the rectangle's centre in the UI input point), if it
    // was put there since it was aimed.
    std::optional<engine::Vector2> AimedPoint(int finger) const;
    // Taps the centre of the named object's rectangle, as a finger would, aimed at it in each of
    // the two frames: the touches go through the UI's hit testing, so whatever lies in front
    // there takes the tap. False if the object has no rectangle.
    bool TapObject(std::string_view name);
    // The object whose UI element would catch a finger at this position; null if none would.
    engine::SceneObject* ObjectAt(engine::Vector2 position);
    void PressBack();  // down in one frame, up in the next
    void BackDown();
    void BackUp();
    void TurnDevice(engine::DeviceOrientation orientation);

    // [SECTION] reading
    std::string ActiveSceneName() const;
    engine::SceneObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindComponent(std::string_view objectName) const {
        engine::SceneObject* o = Find(objectName);
        return o ? o->GetComponent<T>() : nullptr;
    }
    engine::Log& GetLog() { return _engine->GetLog(); }
    bool QuitRequested() const { return _engine->GetApplication().QuitRequested(); }
    // The build index of the last scene load requested, or -1.
    int LastRequestedScene() const;

private:
    class TouchAim;

    Options _options;
    std::filesystem::path _ownedFolder;  // the temporary folder made for folders not given
    TouchAim* _aim = nullptr;            // owned by the engine
    std::unique_ptr<engine::Engine> _engine;
};
