/*
 * Reaches the transform, the engine and its routine scheduler through the owning object, so those
 * calls need SetObject to have run first. Named operations live in the component itself, in
 * declaration order. Declaring, calling and listing them needs no object.
 */
#include "engine/Component.h"

#include <cassert>

#include "engine/Engine.h"
#include "engine/KindName.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneObject.h"

namespace engine {

Transform& Component::GetTransform() const {
    return _object->GetTransform();
}

Engine& Component::GetEngine() const {
    return _object->GetEngine();
}

void Component::MoveTo(ComponentState next) {
    // Checked only where asserts are compiled in: with NDEBUG, even Destroyed to Started would be
    // stored.
    assert(ComponentStateAllows(_state, next) && "a component's life only moves forward");
    _state = next;
}

std::string Component::KindName() const {
    // Takes the dynamic type, so derived classes need no override.
    return KindNameOf(typeid(*this));
}

std::string Component::Describe() const {
    return (_object ? _object->Name() : std::string("?")) + " (" + KindName() + ")";
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().GetRoutines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetEngine().GetRoutines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetEngine().GetRoutines().StopAllOf(*this);
}

void Component::DeclareOperation(std::string name, std::function<void()> operation) {
    for (auto& [existing, op] : _operations) {
        if (existing == name) {
            // A repeated name replaces the earlier call in place, so names stay unique.
            op = std::move(operation);
            return;
        }
    }
    _operations.emplace_back(std::move(name), std::move(operation));
}

bool Component::CallOperation(std::string_view name) {
    for (auto& [existing, op] : _operations) {
        if (existing == name) {
            // Whatever the operation throws passes to the caller; Guarded is not used here.
            op();
            return true;
        }
    }
    return false;
}

bool Component::AnswersOperation(std::string_view name) const {
    for (const auto& entry : _operations) {
        if (entry.first == name) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Component::OperationNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _operations) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace engine
