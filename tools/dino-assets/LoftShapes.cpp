/*
 * Reads cross-sections off a loft's ring list so that details can be set on its surface. TeethRow
 * asks RingAtZ for the section at each tooth's z and turns it into a spike on the mesh. The rings
 * must advance in one z direction, because RingAtZ judges that direction from the first and last
 * ring alone.
 */
#include "LoftShapes.h"

#include <algorithm>

namespace dinoassets {

Ring LoftShapes::RingAtZ(const std::vector<Ring>& rings, float z) {
    if (rings.empty()) {
        return {};
    }
    bool forward = rings.back().centre.z >= rings.front().centre.z;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        float a = rings[i].centre.z;
        float b = rings[i + 1].centre.z;
        bool inside = forward ? (z >= a && z <= b) : (z <= a && z >= b);
        // Skips two rings at the same z, which would divide by zero below.
        if (inside && a != b) {
            float t = (z - a) / (b - a);
            Ring r;
            r.centre = glm::mix(rings[i].centre, rings[i + 1].centre, t);
            r.halfWidth = glm::mix(rings[i].halfWidth, rings[i + 1].halfWidth, t);
            r.halfHeight = glm::mix(rings[i].halfHeight, rings[i + 1].halfHeight, t);
            return r;
        }
    }
    bool beforeStart = forward ? z < rings.front().centre.z : z > rings.front().centre.z;
    return beforeStart ? rings.front() : rings.back();
}

std::vector<Ring> LoftShapes::Thicker(std::vector<Ring> rings, float factor) {
    for (Ring& r : rings) {
        r.halfWidth *= factor;
        r.halfHeight *= factor;
    }
    return rings;
}

void LoftShapes::TeethRow(MeshBuilder& mesh, const std::vector<Ring>& rings, int count, float z0,
                          float z1, float side, float edge, float level, float direction,
                          float length, float radius, int material) {
    for (int i = 0; i < count; ++i) {
        // Both ends get a tooth: 3 teeth from 0 to 1 stand at 0, 0.5 and 1.
        float z = count > 1 ? z0 + (z1 - z0) * static_cast<float>(i) / (count - 1) : z0;
        Ring r = RingAtZ(rings, z);
        glm::vec3 base(side * edge * r.halfWidth, r.centre.y - level * r.halfHeight, z);
        glm::vec3 tip = base + glm::vec3(0.0f, direction * length, 0.0f);
        mesh.AddSpike(base, tip, radius, 3, material);
    }
}

}  // namespace dinoassets
