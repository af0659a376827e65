/*
 * Poses one primitive's vertices on the CPU, blending up to four joint matrices into one per
 * vertex and writing into the caller's vectors.
 */
#include "engine/model/Skin.h"

namespace engine {

void SkinPrimitive(const Mesh::Primitive& p, const std::vector<Matrix4>& jointMatrices,
                   std::vector<Vector3>& positions, std::vector<Vector3>& normals) {
    positions.resize(p.positions.size());
    normals.resize(p.positions.size());
    if (!p.IsSkinned()) {
        positions = p.positions;
        normals = p.normals;
        return;
    }
    const Matrix4 identity(1.0f);
    for (size_t v = 0; v < p.positions.size(); ++v) {
        // The weights must already sum to 1: nothing normalises them, and w is dropped below
        // without a divide.
        Matrix4 m(0.0f);
        for (int k = 0; k < 4; ++k) {
            float w = p.weights[v][k];
            if (w == 0.0f) {
                continue;
            }
            uint16_t j = p.joints[v][static_cast<size_t>(k)];
            m += w * (j < jointMatrices.size() ? jointMatrices[j] : identity);
        }
        positions[v] = Vector3(m * Vector4(p.positions[v], 1.0f));
        // Keeps normals perpendicular under uneven scale: with scale (2, 1, 1), (1, 1, 0) becomes
        // (0.5, 1, 0) before renormalising.
        Vector3 n = glm::transpose(glm::inverse(glm::mat3(m))) * p.normals[v];
        float length = glm::length(n);
        normals[v] = length > 0.0f ? n / length : p.normals[v];
    }
}

}  // namespace engine
