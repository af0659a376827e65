#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// Triangle geometry of one part of a model, in its object's local space, kept for the renderer:
// one or more primitives, each with its own base colour. Immutable once loaded.
class Mesh {
public:
    struct Primitive {
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;   // one a position, unit length
        std::vector<uint32_t> indices;  // three a triangle, counter-clockwise in front
        Color baseColor;
    };

    Mesh(std::string name, std::vector<Primitive> primitives)
        : _name(std::move(name)), _primitives(std::move(primitives)) {}

    const std::string& Name() const { return _name; }
    const std::vector<Primitive>& Primitives() const { return _primitives; }
    size_t VertexCount() const;
    size_t TriangleCount() const;

private:
    std::string _name;
    std::vector<Primitive> _primitives;
};

}  // namespace engine
