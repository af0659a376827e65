#include "engine/Engine.h"

#include <utility>

#include "engine/Component.h"
#include "engine/Preferences.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace engine {

Engine::Engine(EngineConfig config) : _config(std::move(config)), _scenes(_log) {
    _log.SetEchoToStderr(_config.echoLog);
    _log.SetClock([this] { return _time.RealNow(); });
    _screen.SetNaturalSize(_config.screenWidth, _config.screenHeight);
    _screen.SetDpi(_config.screenDpi);
    _preferences = std::make_unique<Preferences>(_config.preferencesFile, _log);
    _application = std::make_unique<Application>(_config.app, _log);
    _routines = std::make_unique<RoutineScheduler>(_time, _log);
    _persistent = std::make_unique<Scene>(*this, "Persistent", -1);
    _persistent->MakeLive();
    _scenes.SetClock([this] { return std::pair{_time.FrameCount(), _time.Now()}; });
}

Engine::~Engine() {
    // Ends lives without the clean-quit save (a crash or a test teardown, not a quit).
    for (Scene* scene : {_active.get(), _persistent.get()}) {
        if (!scene) {
            continue;
        }
        for (const auto& root : scene->Roots()) {
            root->DestroyNow();
        }
    }
    _routines.reset();
}

// [SECTION] running

template <class F>
void Engine::ForEachLive(F&& call) {
    const std::vector<Ref<Component>>& live = LiveComponents();
    Pass pass(*this);
    for (const Ref<Component>& ref : live) {
        Component* c = ref.Get();
        // A fresh list holds only components of active objects; once something changed during
        // the pass, each one is asked again.
        if (c && (!_liveStale || c->Object().ActiveInHierarchy())) {
            call(*c);
        }
    }
}

void Engine::Boot() {
    _scenes.LoadAsync(0);
}

void Engine::Step(double unscaledSeconds) {
    if (_paused || _shutDown) {
        return;
    }
    _time.Advance(unscaledSeconds);
    uint64_t frame = _time.FrameCount();
    _unchangedPicture = false;  // until the drawing system says otherwise

    // 2. scene load
    if (auto due = _scenes.TakeDue()) {
        ApplyLoad(*due);
    }

    // 3. creation calls (normally made when the load is applied; this catches the rest)
    ForEachLive([&](Component& c) {
        if (c.State() == ComponentState::Attached) {
            CreateComponent(c);
        }
    });
    // 4. start calls
    ForEachLive([&](Component& c) {
        if (c.State() == ComponentState::Created) {
            c.MoveTo(ComponentState::Started);
            Guarded(c, "start", [&] { c.OnStart(); });
        }
    });
    // 5. input
    _input.BeginFrame();
    // 6. systems that must run before the per-frame calls
    RunSystems(SystemSlot::PreUpdate);
    // 7. per-frame calls
    ForEachLive([&](Component& c) {
        if (c.WasStarted()) {
            Guarded(c, "per-frame call", [&] { c.OnFrame(); });
        }
    });
    // 8. routines
    _routines->RunFrameSteps(frame);
    // 9. animation and audio
    RunSystems(SystemSlot::Animate);
    RunSystems(SystemSlot::Mix);
    // 10. UI input, then the immediate-mode GUI
    RunSystems(SystemSlot::UiInput);
    _gui.BeginFrame(_input);
    ForEachLive([&](Component& c) {
        if (c.WasStarted()) {
            Guarded(c, "GUI call", [&] { c.OnGui(_gui); });
        }
    });
    // 11. drawing
    RunSystems(SystemSlot::Draw);
    // 12. end of frame
    _routines->RunEndOfFrame(frame);
    // 13. destruction
    DestroyQueued();
}

void Engine::SetPaused(bool paused) {
    if (paused == _paused || _shutDown) {
        return;
    }
    _paused = paused;
    {
        // Inactive ones too: every created component hears it.
        std::vector<Ref<Component>> all;
        CollectComponents(all, true);
        Pass pass(*this);
        for (const Ref<Component>& ref : all) {
            if (Component* c = ref.Get(); c && c->WasCreated()) {
                Guarded(*c, paused ? "pause call" : "resume call", [&] { c->OnPause(paused); });
            }
        }
    }
    if (paused) {
        _preferences->Save();
    }
}

void Engine::Shutdown() {
    if (_shutDown) {
        return;
    }
    RunSystems(SystemSlot::Shutdown);
    for (Scene* scene : {_active.get(), _persistent.get()}) {
        if (!scene) {
            continue;
        }
        auto roots = scene->Roots();
        for (const auto& root : roots) {
            root->DestroyNow();
        }
        scene->ClearRoots();
    }
    _preferences->Save();
    _shutDown = true;
}

void Engine::RunSystems(SystemSlot slot) {
    // By index: a system may add another one, which joins from its next slot on.
    for (size_t i = 0; i < _systems.size(); ++i) {
        _systems[i]->RunSlot(slot, *this);
    }
}

// [SECTION] scene loads

void Engine::ApplyLoad(int index) {
    // Single-scene mode: the old scene's objects go, except those that survive loads. They go
    // before the new scene is built, so that its models, sounds and textures are released before
    // the new ones are read, rather than both being held at once.
    if (_active) {
        auto roots = _active->Roots();
        for (const auto& root : roots) {
            if (root->SurvivesLoads()) {
                MoveToPersistent(*root);
            } else {
                root->DestroyNow();
            }
        }
        _active->ClearRoots();
    }
    auto scene = std::make_unique<Scene>(*this, _scenes.NameOf(index), index);
    {
        // Build: components added now wait for the creation pass below.
        Pass pass(*this);
        const SceneBuilder& builder = _scenes.BuilderOf(index);
        try {
            if (builder) {
                builder(*scene);
            }
        } catch (const std::exception& e) {
            _log.Error("Building scene '" + scene->Name() + "' failed: " + e.what());
        }
    }
    _active = std::move(scene);
    InvalidateLiveComponents();
    _active->MakeLive();
    _scenes.SetActiveScene(_active.get());
    std::vector<Ref<Component>> order = _active->TakeBuildOrder();
    {
        Pass pass(*this);
        for (const Ref<Component>& ref : order) {
            if (Component* c = ref.Get();
                c && c->State() == ComponentState::Attached && c->Object().ActiveInHierarchy()) {
                CreateComponent(*c);
            }
        }
    }
    RunSystems(SystemSlot::SceneChanged);
}

void Engine::MoveToPersistent(SceneObject& object) {
    if (&object.GetScene() == _persistent.get() || object.Parent()) {
        return;
    }
    auto owned = object.GetScene().ReleaseRoot(object);
    if (!owned) {
        return;
    }
    object.MoveToScene(*_persistent);
    _persistent->AdoptRoot(std::move(owned));
    InvalidateLiveComponents();
}

// [SECTION] objects and components

SceneObject& Engine::CreateObject(std::string name) {
    Scene& scene = _active ? *_active : *_persistent;
    return scene.CreateObject(std::move(name));
}

void Engine::Destroy(SceneObject& object) {
    if (object.MarkDestroyQueued()) {
        _objectsToDestroy.push_back(&object);
    }
}

void Engine::Destroy(Component& component) {
    // Asking twice is harmless: the second entry finds the component gone.
    _componentsToDestroy.push_back(&component);
}

void Engine::OnComponentAttached(Component& component) {
    InvalidateLiveComponents();
    Scene& scene = component.Object().GetScene();
    if (!scene.IsLive()) {
        scene.AddToBuildOrder(component);
        return;
    }
    if (InPass()) {
        _deferred.push_back({&component, nullptr});
    } else if (component.Object().ActiveInHierarchy()) {
        CreateComponent(component);
    }
}

void Engine::OnObjectActivated(SceneObject& object) {
    InvalidateLiveComponents();
    if (!object.GetScene().IsLive()) {
        return;
    }
    if (InPass()) {
        _deferred.push_back({nullptr, &object});
    } else {
        CreateSubtree(object);
    }
}

void Engine::OnObjectDeactivated(SceneObject& /*object*/) {
    InvalidateLiveComponents();
}

void Engine::OnObjectMoved(SceneObject& /*object*/) {
    InvalidateLiveComponents();
}

Engine::Pass::~Pass() {
    if (--_engine._passDepth == 0) {
        _engine.ApplyDeferredChanges();
    }
}

void Engine::ApplyDeferredChanges() {
    // Outside any pass now: creation calls made here may attach and activate at once.
    auto changes = std::move(_deferred);
    _deferred.clear();
    for (const DeferredChange& change : changes) {
        if (Component* c = change.component.Get()) {
            if (c->State() == ComponentState::Attached && c->Object().ActiveInHierarchy()) {
                CreateComponent(*c);
            }
        } else if (SceneObject* o = change.object.Get()) {
            if (o->ActiveInHierarchy()) {
                CreateSubtree(*o);
            }
        }
    }
}

void Engine::CreateSubtree(SceneObject& object) {
    if (!object.ActiveSelf()) {
        return;
    }
    auto components = object.Components();
    for (const auto& c : components) {
        if (c->State() == ComponentState::Attached) {
            CreateComponent(*c);
        }
    }
    auto children = object.Children();
    for (const auto& child : children) {
        CreateSubtree(*child);
    }
}

void Engine::CreateComponent(Component& component) {
    component.MoveTo(ComponentState::Created);
    Guarded(component, "creation call", [&] { component.OnCreate(); });
}

void Engine::DestroyComponentNow(Component& component) {
    if (component.State() == ComponentState::Destroyed) {
        return;
    }
    bool created = component.WasCreated();
    component.MoveTo(ComponentState::Destroyed);
    InvalidateLiveComponents();
    _routines->StopAllOf(component);
    if (created) {
        Guarded(component, "destruction call", [&] { component.OnDestroyed(); });
    }
    component.EndLife();
}

void Engine::DestroyQueued() {
    auto components = std::move(_componentsToDestroy);
    _componentsToDestroy.clear();
    for (const Ref<Component>& ref : components) {
        if (Component* c = ref.Get()) {
            DestroyComponentNow(*c);
            c->Object().RemoveComponent(*c);  // frees it
        }
    }
    auto objects = std::move(_objectsToDestroy);
    _objectsToDestroy.clear();
    for (const Ref<SceneObject>& ref : objects) {
        SceneObject* o = ref.Get();
        if (!o) {
            continue;
        }
        o->DestroyNow();
        if (SceneObject* parent = o->Parent()) {
            parent->RemoveChild(*o);
        } else {
            o->GetScene().ReleaseRoot(*o);
        }
    }
}

const std::vector<Ref<Component>>& Engine::LiveComponents() const {
    // Never rebuilt under a running pass: an inner pass goes over the outer pass's list.
    if (_passDepth > 0) {
        return _live;
    }
    if (_rebuildLiveEveryPass) {
        std::vector<Ref<Component>>().swap(_live);  // gives its storage back, as a fresh list would
        _liveStale = true;
    }
    if (_liveStale) {
        _live.clear();  // keeps its capacity
        CollectComponents(_live, false);
        _liveStale = false;
    }
    return _live;
}

void Engine::CollectComponents(std::vector<Ref<Component>>& out, bool includeInactive) const {
    struct Walk {
        std::vector<Ref<Component>>& out;
        bool includeInactive;
        void operator()(const SceneObject& o) const {
            if (o.IsDestroyed() || (!includeInactive && !o.ActiveSelf())) {
                return;
            }
            for (const auto& c : o.Components()) {
                if (!c->IsDestroyed()) {
                    out.emplace_back(c.get());
                }
            }
            for (const auto& child : o.Children()) {
                (*this)(*child);
            }
        }
    };
    Walk walk{out, includeInactive};
    for (Scene* scene : {_active.get(), _persistent.get()}) {
        if (scene) {
            for (const auto& root : scene->Roots()) {
                walk(*root);
            }
        }
    }
}

void Engine::InvalidateLiveComponents() {
    _liveStale = true;
}

// [SECTION] lookup

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> scenes;
    if (_active) {
        scenes.push_back(_active.get());
    }
    scenes.push_back(_persistent.get());
    return scenes;
}

void Engine::VisitActiveComponents(const std::function<bool(Component&)>& visit) const {
    if (!InPass() || !_liveStale) {
        // The kept list is exactly that while nothing changed since it was built.
        for (const Ref<Component>& ref : LiveComponents()) {
            if (Component* c = ref.Get(); c && !visit(*c)) {
                return;
            }
        }
        return;
    }
    // Under a pass the list is not rebuilt: walk the tree as it is now.
    std::vector<Ref<Component>> components;
    CollectComponents(components, false);
    for (const Ref<Component>& ref : components) {
        if (Component* c = ref.Get(); c && !visit(*c)) {
            return;
        }
    }
}

SceneObject* Engine::FindObject(std::string_view nameOrPath) const {
    for (Scene* scene : LoadedScenes()) {
        if (SceneObject* o = scene->Find(nameOrPath)) {
            return o;
        }
    }
    return nullptr;
}

void Engine::LogFailure(Component& component, const char* what, const std::string& message) {
    _log.Error("The " + std::string(what) + " of " + component.Describe() + " failed: " + message);
}

}  // namespace engine
