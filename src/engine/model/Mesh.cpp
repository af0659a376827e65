/*
 * Adds up vertices and triangles over the primitives on each call, with nothing cached; a single
 * skinned primitive is enough to make the whole mesh count as skinned.
 */
#include "engine/model/Mesh.h"

namespace engine {

size_t Mesh::VertexCount() const {
    size_t n = 0;
    for (const Primitive& p : _primitives) {
        n += p.positions.size();
    }
    return n;
}

size_t Mesh::TriangleCount() const {
    size_t n = 0;
    for (const Primitive& p : _primitives) {
        n += p.indices.size() / 3;
    }
    return n;
}

bool Mesh::IsSkinned() const {
    for (const Primitive& p : _primitives) {
        if (p.IsSkinned()) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
