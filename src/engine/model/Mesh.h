#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// The four joints that move one vertex of a skinned primitive: indices into its skin's joint list
// (Skin::Joints()), paired in order with the four weights of the same vertex.
using JointSet = std::array<uint16_t, 4>;

// Triangle geometry of one part of a model, in its object's local space, kept for the renderer:
// one or more primitives, each with its own base colour. Immutable once loaded.
//
// A skinned primitive also carries, for every vertex, four joint indices and four weights
// (summing to 1; unused slots have weight 0). Its positions and normals are the bind pose; the
// shown vertex is sum over k of weights[k] * jointMatrices[joints[k]] * position, where the joint
// matrices come from MeshComponent::JointMatrices() (see Skin.h for SkinPrimitive, the CPU form
// of the same sum).
class Mesh {
public:
    struct Primitive {
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;   // one a position, unit length
        std::vector<uint32_t> indices;  // three a triangle, counter-clockwise in front
        Color baseColor;
        // One a position, or empty. The shown colour is baseColor times the vertex colour.
        std::vector<Color> colors;
        // Both one a position when the primitive is skinned, both empty when it is not.
        std::vector<JointSet> joints;
        std::vector<Vector4> weights;

        bool IsSkinned() const { return !joints.empty(); }
    };

    Mesh(std::string name, std::vector<Primitive> primitives)
        : _name(std::move(name)), _primitives(std::move(primitives)) {}

    const std::string& Name() const { return _name; }
    const std::vector<Primitive>& Primitives() const { return _primitives; }
    size_t VertexCount() const;
    size_t TriangleCount() const;
    bool IsSkinned() const;

private:
    std::string _name;
    std::vector<Primitive> _primitives;
};

}  // namespace engine
