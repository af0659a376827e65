/*
 * Keeps the shared ownership of a scene's root objects and searches the tree below them. Roots
 * enter by creation or adoption and leave by release, which hands ownership to the caller so that
 * an object can move under a parent. Components noted during the build wait in a separate list of
 * weak handles until it is taken.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : _engine(engine), _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name) {
    auto object = std::make_shared<SceneObject>(_engine, *this, std::move(name));
    SceneObject& ref = *object;
    _roots.push_back(std::move(object));
    return ref;
}

void Scene::AdoptRoot(std::shared_ptr<SceneObject> object) {
    _roots.push_back(std::move(object));
}

void Scene::AddToBuildOrder(Component& component) {
    _buildOrder.emplace_back(&component);
}

std::vector<Ref<Component>> Scene::TakeBuildOrder() {
    std::vector<Ref<Component>> order = std::move(_buildOrder);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // components are added.
    _buildOrder.clear();
    return order;
}

std::shared_ptr<SceneObject> Scene::ReleaseRoot(SceneObject& object) {
    auto it = std::find_if(_roots.begin(), _roots.end(),
                           [&](const auto& r) { return r.get() == &object; });
    if (it == _roots.end()) {
        return nullptr;
    }
    // This copy keeps the object alive through the erase; the list may hold the last reference.
    auto kept = *it;
    _roots.erase(it);
    return kept;
}

// A path is anchored at a root: "Canvas/Panel/Button" looks for "Panel/Button" under each root
// named "Canvas" until one has it. A plain name matches at any depth.
SceneObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        size_t slash = nameOrPath.find('/');
        std::string_view head = nameOrPath.substr(0, slash);
        for (const auto& root : _roots) {
            if (!root->IsDestroyed() && root->Name() == head) {
                if (SceneObject* found = root->Find(nameOrPath.substr(slash + 1))) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    for (SceneObject* object : AllObjects()) {
        if (object->Name() == nameOrPath) {
            return object;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::AllObjects() const {
    std::vector<SceneObject*> out;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        // A destroyed object hides its whole subtree.
        if (o.IsDestroyed()) {
            return;
        }
        out.push_back(&o);
        for (const auto& child : o.Children()) {
            walk(*child);
        }
    };
    for (const auto& root : _roots) {
        walk(*root);
    }
    return out;
}

}  // namespace engine
