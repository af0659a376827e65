#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/EngineSystem.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine {

class Component;
class Preferences;
class RoutineScheduler;
class Scene;
class SceneObject;

struct EngineConfig {
    Application::Settings app;
    std::filesystem::path preferencesFile;  // usually $XDG_CONFIG_HOME/morvanta/preferences.json
    int screenWidth = 1080;                 // the phone's natural (portrait) pixel size
    int screenHeight = 1920;
    float screenDpi = 420.0f;
    bool echoLog = true;
};

// The engine: owns the services (log, time, input, screen, preferences, application), the scene
// catalogue and loaded scenes, the routine scheduler and the frame systems. Tests build a fresh
// one and step it by hand.
//
// Frame order of Step(dt); the systems' slots (SystemSlot, EngineSystem.h) are named in brackets:
//   1. time advances by dt (scaled by the time scale);
//   2. a due scene load is applied: the old scene's objects are destroyed (except those marked to
//      survive loads), so that what they hold is released first; the new scene is built whole
//      and made active; its components get their creation calls in build order, then
//      [SceneChanged];
//   3. creation calls of new components, in build order;
//   4. start calls of components not yet started;
//   5. input: this frame's touches and back key;
//   6. [PreUpdate]: what the per-frame calls read (tracking, the renderer's frame begin);
//   7. per-frame calls;
//   8. routine steps whose wait ended (scaled or real seconds, next frame);
//   9. [Animate], then [Mix] (animation, then audio mixing);
//  10. [UiInput]: UI hit testing of this frame's taps; then the immediate-mode GUI calls;
//  11. [Draw]: drawing, UI on top;
//  12. end-of-frame routine steps;
//  13. destruction of what was destroyed during the frame.
// Shutdown() runs [Shutdown] before it destroys the scenes. Within a slot, systems run in the
// order they were added.
//
// Passes (the creation, start, per-frame and GUI passes, the pause calls, a scene's build) never
// see their own structure change: a component attached, or an object activated, during a pass
// gets its creation calls when the pass ends, in the order the changes were made; objects and
// components destroyed are queued until the end of the frame (13).
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // [SECTION] services
    Log& GetLog() { return _log; }
    Time& GetTime() { return _time; }
    Input& GetInput() { return _input; }
    Screen& GetScreen() { return _screen; }
    Preferences& GetPreferences() { return *_preferences; }
    Application& GetApplication() { return *_application; }
    SceneManager& GetScenes() { return _scenes; }
    Gui& GetGui() { return _gui; }
    RoutineScheduler& GetRoutines() { return *_routines; }

    // [SECTION] running
    // Requests the first scene (build index 0); it is built in the next Step.
    void Boot();
    void Step(double unscaledSeconds);
    // Application pause and resume: components hear OnPause; preferences are saved on pause.
    // While paused, Step does nothing.
    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }
    // A clean quit: every scene is destroyed and the preferences are saved.
    void Shutdown();
    bool IsShutDown() const { return _shutDown; }

    // [SECTION] what the frame drew
    // Whether the last Step drew the very picture the frame before it drew (nothing on the screen
    // moved, appeared or changed), as the drawing system found when it drew [Draw]. A runner that
    // shows frames reads it after Step: such a frame need not be shown again (a window keeps its
    // last picture), so a screen where nothing moves costs next to nothing. False when no drawing
    // system said so: a frame without one counts as changed.
    bool FrameChangedNothingDrawn() const { return _unchangedPicture; }
    // The drawing system's call, in [Draw] of every frame it draws.
    void ReportPictureUnchanged(bool unchanged) { _unchangedPicture = unchanged; }

    // [SECTION] objects
    // A new root object in the active scene (or in the persistent scene before the first load).
    SceneObject& CreateObject(std::string name);
    // Queued: the object (with its children) or component is destroyed at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Moves a root object into the persistent scene that loads never replace.
    void MoveToPersistent(SceneObject& object);
    Scene& PersistentScene() { return *_persistent; }

    // [SECTION] lookup over the loaded scenes (active scene first, then the persistent one)
    template <class T>
    T* FindComponent() const;  // the first one on an active object
    template <class T>
    std::vector<T*> FindComponents() const;  // all on active objects
    SceneObject* FindObject(std::string_view nameOrPath) const;
    // Calls `visit` on each component of an active object in the loaded scenes, in tree order
    // (active scene first), until it returns false.
    void VisitActiveComponents(const std::function<bool(Component&)>& visit) const;
    std::vector<Scene*> LoadedScenes() const;

    // [SECTION] systems
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        _systems.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : _systems) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // [SECTION] hooks used by scene objects and components
    void OnComponentAttached(Component& component);
    void OnObjectActivated(SceneObject& object);
    void OnObjectDeactivated(SceneObject& object);
    // The object moved in the tree (a new parent, or to another scene's roots).
    void OnObjectMoved(SceneObject& object);
    // Runs one lifecycle call, logging anything it throws instead of letting it end the frame.
    template <class F>
    void Guarded(Component& component, const char* what, F&& call);

private:
    friend class SceneObject;
    friend struct LiveListBaseline;  // the frame benchmark's switch for its baseline

    // Runs every system's call of that slot, in the order the systems were added.
    void RunSystems(SystemSlot slot);
    // Counts nested passes; the outermost one ending applies the changes deferred during it.
    class Pass {
    public:
        explicit Pass(Engine& engine) : _engine(engine) { ++_engine._passDepth; }
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        Engine& _engine;
    };
    // A structural change made during a pass, applied when it ends: a component's creation call
    // (component set) or an activated object's creation calls (object set).
    struct DeferredChange {
        Ref<Component> component;
        Ref<SceneObject> object;
    };
    bool InPass() const { return _passDepth > 0; }
    void ApplyDeferredChanges();
    void ApplyLoad(int index);
    void CreateComponent(Component& component);
    void CreateSubtree(SceneObject& object);
    // The components of active objects in the loaded scenes, in tree order (active scene first):
    // kept between frames and rebuilt, without allocating, only after it went stale (a component
    // attached or destroyed, an object activated, deactivated or moved, a load).
    const std::vector<Ref<Component>>& LiveComponents() const;
    // One pass over that list: `call` gets each component still there and active.
    template <class F>
    void ForEachLive(F&& call);
    void CollectComponents(std::vector<Ref<Component>>& out, bool includeInactive) const;
    void InvalidateLiveComponents();
    void DestroyQueued();
    void DestroyComponentNow(Component& component);
    void LogFailure(Component& component, const char* what, const std::string& message);

    EngineConfig _config;
    Log _log;
    Time _time;
    Input _input;
    Screen _screen;
    Gui _gui;
    SceneManager _scenes;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<Application> _application;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::vector<Ref<SceneObject>> _objectsToDestroy;
    std::vector<Ref<Component>> _componentsToDestroy;
    std::vector<DeferredChange> _deferred;
    // The kept list (a cache: lookups rebuild it too).
    mutable std::vector<Ref<Component>> _live;
    mutable bool _liveStale = true;
    // The frame benchmark's baseline: rebuilds the list, allocating, before every pass.
    bool _rebuildLiveEveryPass = false;
    bool _paused = false;
    bool _shutDown = false;
    bool _unchangedPicture = false;  // this frame drew the last frame's picture
    int _passDepth = 0;
};

template <class T>
T* Engine::FindComponent() const {
    T* found = nullptr;
    VisitActiveComponents([&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Engine::FindComponents() const {
    std::vector<T*> out;
    VisitActiveComponents([&](Component& c) {
        if (T* t = dynamic_cast<T*>(&c)) {
            out.push_back(t);
        }
        return true;
    });
    return out;
}

template <class F>
void Engine::Guarded(Component& component, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogFailure(component, what, e.what());
    } catch (...) {
        LogFailure(component, what, "unknown exception");
    }
}

}  // namespace engine
