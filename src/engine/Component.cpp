/*
 * Gives a component its way to the engine, its routines and a small table of operations that can
 * be called by name. Transform, engine and routine calls go through _object without a check, so
 * they need SetObject to have run first. Operations are kept in the order of their first
 * declaration, each with either a call that takes no value or one that takes a value.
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
    // The assert is gone in builds with NDEBUG, where the stage is then set unchecked; callers
    // have to keep to the allowed transitions.
    assert(ComponentStateAllows(_state, next) && "a component's life only moves forward");
    _state = next;
}

std::string Component::KindName() const {
    // typeid on the object gives its dynamic type, so the derived class is named here, not
    // Component.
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

// A repeated name gets its existing slot back, so a later declaration replaces the earlier one.
// The reference holds until the next new name, which may move the list's entries.
Component::NamedOperation& Component::OperationSlot(std::string name) {
    for (NamedOperation& op : _operations) {
        if (op.name == name) {
            return op;
        }
    }
    return _operations.emplace_back(NamedOperation{std::move(name), {}, {}});
}

const Component::NamedOperation* Component::FindOperation(std::string_view name) const {
    for (const NamedOperation& op : _operations) {
        if (op.name == name) {
            return &op;
        }
    }
    return nullptr;
}

void Component::DeclareOperation(std::string name, std::function<void()> operation) {
    NamedOperation& op = OperationSlot(std::move(name));
    op.call = std::move(operation);
    // Clearing the other kind keeps one form per name: after this, a call with a value returns
    // false.
    op.callValue = nullptr;
}

void Component::DeclareOperationWithValue(std::string name,
                                          std::function<void(const nlohmann::json&)> operation) {
    NamedOperation& op = OperationSlot(std::move(name));
    op.callValue = std::move(operation);
    op.call = nullptr;
}

bool Component::CallOperation(std::string_view name) {
    const NamedOperation* op = FindOperation(name);
    if (!op || !op->call) {
        return false;
    }
    // A copy: the operation may declare operations itself.
    std::function<void()> call = op->call;
    call();
    return true;
}

bool Component::CallOperation(std::string_view name, const nlohmann::json& value) {
    const NamedOperation* op = FindOperation(name);
    if (!op || !op->callValue) {
        return false;
    }
    // Copied, since a declaration made during the call could replace or move the running function.
    std::function<void(const nlohmann::json&)> call = op->callValue;
    call(value);
    return true;
}

bool Component::AnswersOperation(std::string_view name) const {
    return FindOperation(name) != nullptr;
}

bool Component::OperationTakesValue(std::string_view name) const {
    const NamedOperation* op = FindOperation(name);
    return op && op->callValue;
}

std::vector<std::string> Component::OperationNames() const {
    std::vector<std::string> names;
    for (const NamedOperation& op : _operations) {
        names.push_back(op.name);
    }
    return names;
}

}  // namespace engine
