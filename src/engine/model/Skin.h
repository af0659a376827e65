#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/model/Mesh.h"

namespace engine {

// The skeleton that a skinned mesh follows (a glTF skin): a list of joints, each a node of the
// model with its inverse bind matrix, which takes a bind-pose vertex (in the skinned mesh's
// model frame) into that joint's own frame. Joint i of the list is what JointSet index i names.
// Immutable once loaded.
class Skin {
public:
    struct Joint {
        int node = -1;     // index into ModelAsset::Nodes()
        std::string name;  // that node's name
        Matrix4 inverseBind{1.0f};
    };

    Skin(std::string name, std::vector<Joint> joints)
        : _name(std::move(name)), _joints(std::move(joints)) {}

    const std::string& Name() const { return _name; }
    const std::vector<Joint>& Joints() const { return _joints; }

private:
    std::string _name;
    std::vector<Joint> _joints;
};

// CPU skinning of one primitive by `jointMatrices` (one a skin joint, as
// MeshComponent::JointMatrices() gives them): every vertex is moved by the weighted sum of its
// four joints' matrices, its normal by the same sum's inverse transpose, renormalised. An
// unskinned primitive is copied unchanged. A joint index past `jointMatrices` counts as the
// identity. `positions` and `normals` are resized to the primitive's vertex count.
void SkinPrimitive(const Mesh::Primitive& primitive, const std::vector<Matrix4>& jointMatrices,
                   std::vector<Vector3>& positions, std::vector<Vector3>& normals);

}  // namespace engine
