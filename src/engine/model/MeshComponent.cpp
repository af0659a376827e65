/*
 * Reports the mesh and skin for inspection and computes the matrices that deform a skinned mesh.
 * SetSkin stores the skin beside its joint objects, and JointMatrices pairs the two by index, so
 * their order must agree.
 */
#include "engine/model/MeshComponent.h"

#include <nlohmann/json.hpp>

#include "engine/SceneObject.h"

namespace engine {

void MeshComponent::Inspect(nlohmann::json& p) const {
    p["mesh"] = _mesh ? _mesh->Name() : std::string();
    p["vertices"] = _mesh ? _mesh->VertexCount() : 0u;
    p["triangles"] = _mesh ? _mesh->TriangleCount() : 0u;
    p["enabled"] = _enabled;
    if (_skin) {
        p["skin"] = _skin->Name();
        p["joints"] = _skin->Joints().size();
    }
}

void MeshComponent::SetSkin(std::shared_ptr<const Skin> skin,
                            std::vector<Ref<SceneObject>> jointObjects) {
    _skin = std::move(skin);
    _jointObjects = std::move(jointObjects);
}

void MeshComponent::JointMatrices(std::vector<Matrix4>& out) const {
    out.clear();
    if (!_skin) {
        return;
    }
    const Matrix4 toLocal = glm::inverse(Object().GetTransform().LocalToWorld());
    const auto& joints = _skin->Joints();
    out.reserve(joints.size());
    for (size_t i = 0; i < joints.size(); ++i) {
        // A list shorter than the skin gives null here and so the identity, like a destroyed
        // object. The output thus keeps one matrix a joint, and the vertices' joint indices still
        // fit it.
        SceneObject* object = i < _jointObjects.size() ? _jointObjects[i].Get() : nullptr;
        out.push_back(object
                          ? toLocal * object->GetTransform().LocalToWorld() * joints[i].inverseBind
                          : Matrix4(1.0f));
    }
}

}  // namespace engine
