#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Engine;
class Gui;
class SceneObject;
class Transform;

// The stages of a component's life, in order. The engine moves a component along these
// transitions only (ComponentStateAllows):
//
//   Attached -> Created      its creation call runs (OnCreate)
//   Created  -> Started      its start call runs (OnStart)
//   Attached -> Destroyed    it, its object or its scene is destroyed before it was created: no
//   call Created  -> Destroyed    destroyed: its destruction call runs (OnDestroyed) Started  ->
//   Destroyed    destroyed: its destruction call runs (OnDestroyed)
//
// Destroyed is final. Whether it runs (is enabled) is not a stage: a Started component gets its
// per-frame and GUI calls while its object is active in the hierarchy. A destruction asked for
// with Engine::Destroy waits in the engine's queue until the end of the frame; the component
// stays in its stage until then.
enum class ComponentState : unsigned char { Attached, Created, Started, Destroyed };

constexpr bool ComponentStateAllows(ComponentState from, ComponentState to) {
    switch (to) {
        case ComponentState::Created:
            return from == ComponentState::Attached;
        case ComponentState::Started:
            return from == ComponentState::Created;
        case ComponentState::Destroyed:
            return from != ComponentState::Destroyed;
        case ComponentState::Attached:
            return false;
    }
    return false;
}

// A piece of behaviour attached to a scene object. The engine calls, in this order:
//
//   OnCreate()       once, when its scene has been built and made the active scene (in build
//                    order, before anything else of that frame), or at once when the component
//                    is added to a live, active object later; deferred while the object is
//                    inactive in the hierarchy, until it becomes active.
//   OnStart()        once, in the start pass of the first frame after creation, before its first
//                    OnFrame.
//   OnFrame()        every frame, in the per-frame pass, while its object is active in the
//                    hierarchy.
//   OnPause(bool)    when the application is paused (true) or resumed (false).
//   OnGui(Gui&)      every frame after UI input, for immediate-mode GUI.
//   OnDestroyed()    once, when the component, its object or its scene is destroyed; its
//                    routines have been ended before.
//
// Engine.h lists the whole frame order.
class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override = default;

    // [SECTION] lifecycle
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnGui(Gui& /*gui*/) {}
    virtual void OnDestroyed() {}

    // [SECTION] identity
    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    // The class name as written in the code, "SplashSceneController".
    std::string KindName() const;
    // "Spinner (ImageWidget)"
    std::string Describe() const;

    // [SECTION] inspection
    // Adds what a tester may look at (the scenario runner's tree dump and `expect property`) as
    // key/value pairs, e.g. "text", "opacity", "volume". Keys are lowerCamel.
    virtual void Inspect(nlohmann::json& /*properties*/) const {}

    // [SECTION] timed routines
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // [SECTION] named operations (animation events, editor-wired calls by name)
    // Calls the operation of that name if this component answers it and it takes no value;
    // false otherwise.
    bool CallOperation(std::string_view name);
    // Calls the operation of that name that takes a value (a list of texts, say: what a tester
    // or an editor-wired call passes); false if this component answers none. The operation
    // throws std::invalid_argument for a value it cannot take.
    bool CallOperation(std::string_view name, const nlohmann::json& value);
    bool AnswersOperation(std::string_view name) const;
    bool OperationTakesValue(std::string_view name) const;
    std::vector<std::string> OperationNames() const;

    // [SECTION] state the engine keeps
    ComponentState State() const { return _state; }
    // Created or Started: its creation call has run and it has not been destroyed.
    bool WasCreated() const {
        return _state == ComponentState::Created || _state == ComponentState::Started;
    }
    bool WasStarted() const { return _state == ComponentState::Started; }

protected:
    // Declares an operation that animation events (or anything calling by name) may reach.
    void DeclareOperation(std::string name, std::function<void()> operation);
    // Declares an operation that takes a value; animation events, which pass none, never call it.
    void DeclareOperationWithValue(std::string name,
                                   std::function<void(const nlohmann::json&)> operation);

private:
    friend class Engine;
    friend class SceneObject;

    // Moves to the next stage; only the transitions ComponentStateAllows names are made.
    void MoveTo(ComponentState next);
    void SetObject(SceneObject& object) { _object = &object; }

    SceneObject* _object = nullptr;
    ComponentState _state = ComponentState::Attached;
    struct NamedOperation {
        std::string name;
        std::function<void()> call;                            // one that takes no value
        std::function<void(const nlohmann::json&)> callValue;  // one that takes a value
    };
    NamedOperation& OperationSlot(std::string name);
    const NamedOperation* FindOperation(std::string_view name) const;
    std::vector<NamedOperation> _operations;
};

}  // namespace engine
