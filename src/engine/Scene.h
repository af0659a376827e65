#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Component;
class Engine;
class SceneObject;

// One loaded scene: its root objects, in creation order. Built by a builder function of the scene
// catalogue, then made live (its components get their creation step in build order).
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }  // -1 for the engine's persistent scene
    Engine& GetEngine() const { return _engine; }
    // True once the build is over and the scene is active (or is the persistent scene).
    bool IsLive() const { return _live; }

    // A new root object, last among the roots.
    SceneObject& CreateObject(std::string name);
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return _roots; }
    // The first object of that name, depth first over the whole scene (inactive ones included),
    // or by a path "Root/Child/Grandchild"; null if none.
    SceneObject* Find(std::string_view nameOrPath) const;
    // Every object of the scene, depth first.
    std::vector<SceneObject*> AllObjects() const;

private:
    friend class Engine;
    friend class SceneObject;

    void AdoptRoot(std::shared_ptr<SceneObject> object);
    std::shared_ptr<SceneObject> ReleaseRoot(SceneObject& object);
    // Forgets every root (after the engine destroyed or moved them).
    void ClearRoots() { _roots.clear(); }
    void MakeLive() { _live = true; }
    void AddToBuildOrder(Component& component);
    // The components added while building, in order; the list is left empty.
    std::vector<Ref<Component>> TakeBuildOrder();

    Engine& _engine;
    std::string _name;
    int _buildIndex;
    bool _live = false;
    std::vector<std::shared_ptr<SceneObject>> _roots;
    std::vector<Ref<Component>> _buildOrder;  // components added while building, in order
};

}  // namespace engine
