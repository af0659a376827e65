#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Engine;
class Scene;

// A named node of a scene: an active flag, a transform, children and components. Owned by its
// scene (roots) or by its parent (children); hold a Ref<SceneObject> to keep a handle on one.
class SceneObject : public Lifetime {
public:
    SceneObject(Engine& engine, Scene& scene, std::string name);
    ~SceneObject() override;

    // [SECTION] identity
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // Text form: the name and the kind, "Spinner (SceneObject)".
    std::string Describe() const;
    // Path from the scene root, "Canvas/Panel/Button".
    std::string Path() const;

    // [SECTION] activity
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // [SECTION] tree
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    SceneObject* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    SceneObject* Child(size_t index) const;
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return _children; }
    // A new child, last among its siblings.
    SceneObject& CreateChild(std::string name);
    // The direct child of that name, or a descendant by "a/b/c"; null if none.
    SceneObject* Find(std::string_view path) const;
    // Moves the object under `parent` (null: to the root of its scene), keeping local values.
    void SetParent(SceneObject* parent);

    // [SECTION] components
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // The first component of type T (or derived from T), in component order; null if none.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Depth first over this object and its descendants; inactive ones are skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

    // [SECTION] engine
    Engine& GetEngine() const { return _engine; }
    Scene& GetScene() const { return *_scene; }
    // Kept when the scene is replaced by a load (moved to the engine's persistent scene).
    void MarkSurviveLoads();
    bool SurvivesLoads() const { return _surviveLoads; }
    bool IsDestroyQueued() const { return _destroyQueued; }

private:
    friend class Engine;
    friend class Scene;

    void AttachComponent(std::shared_ptr<Component> component);
    // False if it was queued already.
    bool MarkDestroyQueued() { return !std::exchange(_destroyQueued, true); }
    // Drops (and so frees) a component or a child that has been destroyed.
    void RemoveComponent(const Component& component);
    void RemoveChild(const SceneObject& child);
    // This object and its descendants now belong to `scene`.
    void MoveToScene(Scene& scene);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    // Calls the destruction step of every component here and below, then ends their lives.
    void DestroyNow();

    Engine& _engine;
    Scene* _scene;
    std::string _name;
    bool _activeSelf = true;
    bool _surviveLoads = false;
    bool _destroyQueued = false;
    SceneObject* _parent = nullptr;
    Transform _transform;
    std::vector<std::shared_ptr<SceneObject>> _children;
    std::vector<std::shared_ptr<Component>> _components;
};

}  // namespace engine

namespace engine {

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : _components) {
        if (c->IsDestroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components) {
        if (c->IsDestroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !ActiveInHierarchy()) {
        return;
    }
    for (const auto& c : _components) {
        if (c->IsDestroyed()) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) {
                return;
            }
        }
    }
    for (const auto& child : _children) {
        if (firstOnly && !out.empty()) {
            return;
        }
        if (!child->IsDestroyed()) {
            child->CollectInChildren(out, includeInactive, firstOnly);
        }
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

}  // namespace engine
