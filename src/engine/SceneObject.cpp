/*
 * Implements the object tree, in which each parent shares ownership of its children and each child
 * points back with a raw pointer. Changes of activity, place and components are made here first
 * and then reported to the engine, so it sees the new state. Moving an object passes its ownership
 * between a parent's list and the scene's roots.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Scene.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : _engine(engine), _scene(&scene), _name(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::Describe() const {
    return _name + " (SceneObject)";
}

std::string SceneObject::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->_parent) {
        if (!o->_activeSelf) {
            return false;
        }
    }
    return true;
}

// Switching off is reported even under an inactive parent. Switching on is reported only if every
// ancestor is active too.
void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    if (!active) {
        _engine.OnObjectDeactivated(*this);
    } else if (ActiveInHierarchy()) {
        _engine.OnObjectActivated(*this);
    }
}

SceneObject* SceneObject::Child(size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::make_shared<SceneObject>(_engine, *_scene, std::move(name));
    child->_parent = this;
    SceneObject& ref = *child;
    _children.push_back(std::move(child));
    return ref;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // Siblings may share a name: for "a/b", a first "a" without a "b" does not end the search, and
    // the next "a" is tried.
    for (const auto& child : _children) {
        if (child->IsDestroyed() || child->Name() != head) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return child.get();
        }
        if (SceneObject* found = child->Find(path.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

void SceneObject::SetParent(SceneObject* parent) {
    if (parent == _parent || parent == this) {
        return;
    }
    std::shared_ptr<SceneObject> self;
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& c) { return c.get() == this; });
        // Copied before the erase, which could otherwise free this object while its own method is
        // running.
        self = *it;
        siblings.erase(it);
    } else {
        self = _scene->ReleaseRoot(*this);
    }
    _parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else {
        _scene->AdoptRoot(std::move(self));
    }
    _engine.OnObjectMoved(*this);
}

void SceneObject::MarkSurviveLoads() {
    if (_surviveLoads) {
        return;
    }
    _surviveLoads = true;
    // Detached first, so that the object is a root of its current scene when the engine moves it.
    if (_parent) {
        SetParent(nullptr);
    }
    _engine.MoveToPersistent(*this);
}

void SceneObject::AttachComponent(std::shared_ptr<Component> component) {
    // The owner is set before the engine is told, so the component already knows its object by
    // then.
    component->SetObject(*this);
    Component& ref = *component;
    _components.push_back(std::move(component));
    _engine.OnComponentAttached(ref);
}

void SceneObject::RemoveComponent(const Component& component) {
    std::erase_if(_components, [&](const auto& c) { return c.get() == &component; });
}

void SceneObject::RemoveChild(const SceneObject& child) {
    std::erase_if(_children, [&](const auto& c) { return c.get() == &child; });
}

// Changes only the scene pointers; the root lists of both scenes are left to the caller.
void SceneObject::MoveToScene(Scene& scene) {
    _scene = &scene;
    for (const auto& child : _children) {
        child->MoveToScene(scene);
    }
}

// Works from the bottom up: children, then components, then this object. Its own life ends last,
// so a Ref to it still resolves while its components are being destroyed. A second call after that
// does nothing.
void SceneObject::DestroyNow() {
    if (IsDestroyed()) {
        return;
    }
    for (const auto& child : _children) {
        child->DestroyNow();
    }
    // Snapshot: a destruction call may add or remove components.
    auto components = _components;
    for (const auto& c : components) {
        _engine.DestroyComponentNow(*c);
    }
    EndLife();
}

}  // namespace engine
