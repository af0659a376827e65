#include "engine/Engine.h"

#include <algorithm>
#include <functional>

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
    _persistent->_live = true;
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

void Engine::Boot() {
    _scenes.LoadAsync(0);
}

void Engine::Step(double unscaledSeconds) {
    if (_paused || _shutDown) {
        return;
    }
    _time.Advance(unscaledSeconds);
    uint64_t frame = _time.FrameCount();

    // 2. scene load
    if (auto due = _scenes.TakeDue()) {
        ApplyLoad(*due);
    }

    // 3. creation calls (normally made when the load is applied; this catches the rest)
    {
        Pass pass(*this);
        for (const Ref<Component>& ref : LiveComponents()) {
            if (Component* c = ref.Get();
                c && c->State() == ComponentState::Attached && c->Object().ActiveInHierarchy()) {
                CreateComponent(*c);
            }
        }
    }
    // 4. start calls
    {
        Pass pass(*this);
        for (const Ref<Component>& ref : LiveComponents()) {
            Component* c = ref.Get();
            if (c && c->State() == ComponentState::Created && c->Object().ActiveInHierarchy()) {
                c->MoveTo(ComponentState::Started);
                Guarded(*c, "start", [&] { c->OnStart(); });
            }
        }
    }
    // 5. input
    _input.BeginFrame();
    // 6. systems that must run before the per-frame calls
    RunSystems(SystemSlot::PreUpdate);
    // 7. per-frame calls
    {
        Pass pass(*this);
        for (const Ref<Component>& ref : LiveComponents()) {
            Component* c = ref.Get();
            if (c && c->WasStarted() && c->Object().ActiveInHierarchy()) {
                Guarded(*c, "per-frame call", [&] { c->OnFrame(); });
            }
        }
    }
    // 8. routines
    _routines->RunFrameSteps(frame);
    // 9. animation and audio
    RunSystems(SystemSlot::Animate);
    RunSystems(SystemSlot::Mix);
    // 10. UI input, then the immediate-mode GUI
    RunSystems(SystemSlot::UiInput);
    _gui.BeginFrame(_input);
    {
        Pass pass(*this);
        for (const Ref<Component>& ref : LiveComponents()) {
            Component* c = ref.Get();
            if (c && c->WasStarted() && c->Object().ActiveInHierarchy()) {
                Guarded(*c, "GUI call", [&] { c->OnGui(_gui); });
            }
        }
    }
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
        Pass pass(*this);
        for (const Ref<Component>& ref : LiveComponents()) {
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
        scene->_roots.clear();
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
    auto scene = std::make_unique<Scene>(*this, _scenes.NameOf(index), index);
    {
        // Build: components added now wait for the creation pass below.
        Pass pass(*this);
        auto& builder = _scenes._entries.at(static_cast<size_t>(index)).builder;
        try {
            if (builder) {
                builder(*scene);
            }
        } catch (const std::exception& e) {
            _log.Error("Building scene '" + scene->Name() + "' failed: " + e.what());
        }
    }
    // Single-scene mode: the old scene's objects go, except those that survive loads.
    if (_active) {
        auto roots = _active->Roots();
        for (const auto& root : roots) {
            if (root->SurvivesLoads()) {
                MoveToPersistent(*root);
            } else {
                root->DestroyNow();
            }
        }
        _active->_roots.clear();
    }
    _active = std::move(scene);
    _active->_live = true;
    _scenes._active = _active.get();
    auto order = _active->_buildOrder;
    _active->_buildOrder.clear();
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
    if (object._scene == _persistent.get() || object.Parent()) {
        return;
    }
    auto owned = object._scene->ReleaseRoot(object);
    if (!owned) {
        return;
    }
    std::function<void(SceneObject&)> rehome = [&](SceneObject& o) {
        o._scene = _persistent.get();
        for (const auto& child : o.Children()) {
            rehome(*child);
        }
    };
    rehome(object);
    _persistent->AdoptRoot(std::move(owned));
}

// [SECTION] objects and components

SceneObject& Engine::CreateObject(std::string name) {
    Scene& scene = _active ? *_active : *_persistent;
    return scene.CreateObject(std::move(name));
}

void Engine::Destroy(SceneObject& object) {
    if (!object._destroyQueued) {
        object._destroyQueued = true;
        _objectsToDestroy.push_back(&object);
    }
}

void Engine::Destroy(Component& component) {
    // Asking twice is harmless: the second entry finds the component gone.
    _componentsToDestroy.push_back(&component);
}

void Engine::OnComponentAttached(Component& component) {
    Scene& scene = component.Object().GetScene();
    if (!scene.IsLive()) {
        scene._buildOrder.push_back(&component);
        return;
    }
    if (InPass()) {
        _deferred.push_back({&component, nullptr});
    } else if (component.Object().ActiveInHierarchy()) {
        CreateComponent(component);
    }
}

void Engine::OnObjectActivated(SceneObject& object) {
    if (!object.GetScene().IsLive()) {
        return;
    }
    if (InPass()) {
        _deferred.push_back({nullptr, &object});
    } else {
        CreateSubtree(object);
    }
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
            auto& list = c->Object()._components;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const auto& p) { return p.get() == c; }),
                       list.end());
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
            auto& siblings = parent->_children;
            siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                          [&](const auto& p) { return p.get() == o; }),
                           siblings.end());
        } else {
            o->_scene->ReleaseRoot(*o);
        }
    }
}

std::vector<Ref<Component>> Engine::LiveComponents() const {
    std::vector<Ref<Component>> out;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (o.IsDestroyed()) {
            return;
        }
        for (const auto& c : o.Components()) {
            if (!c->IsDestroyed()) {
                out.emplace_back(c.get());
            }
        }
        for (const auto& child : o.Children()) {
            walk(*child);
        }
    };
    for (Scene* scene : LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            walk(*root);
        }
    }
    return out;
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
