#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <vector>

namespace dinoassets {

// One cross-section of a loft: an ellipse-like polygon around `centre`, `halfWidth` along the
// part's x axis (sideways) and `halfHeight` across it in the plane of the loft's path.
struct Ring {
    glm::vec3 centre{0.0f};
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// One column of a fin or sail standing on the part's x = 0 plane: at `z` it spans from `bottom`
// to `top` in y, `halfThickness` thick at the bottom and a third of that at the top.
struct FinColumn {
    float z = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    float halfThickness = 0.0f;
};

// Which material a face takes, chosen by the direction it faces: faces whose normal's y is below
// `belowY` take `below` (a belly, the roof of a mouth), those above `aboveY` take `above` (the
// inside of a lower jaw); the rest take `main`. A negative material index switches a band off.
struct Paint {
    int main = 0;
    int below = -1;
    float belowY = -0.45f;
    int above = -1;
    float aboveY = 0.6f;
};

// A flat-shaded triangle soup for one part, grouped by material: every triangle has its own three
// vertices carrying the face normal, so the low-poly facets show. Every shape orients its faces
// outwards itself, whatever order its points come in.
class MeshBuilder {
public:
    struct Primitive {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;
    };

    // [SECTION] shapes
    // A triangle whose front side faces `outward` (its winding is flipped if needed).
    void AddTriangle(int material, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward);
    // A tube through `rings` with `sides` faces around, closed at both ends. A ring of zero size
    // closes the tube to a point there.
    void AddLoft(const std::vector<Ring>& rings, int sides, const Paint& paint);
    // An axis-aligned box.
    void AddBox(glm::vec3 centre, glm::vec3 halfExtents, int material);
    // A pointed cone (a tooth, a claw, a horn) from a `sides`-gon of `radius` at `base` to `tip`.
    void AddSpike(glm::vec3 base, glm::vec3 tip, float radius, int sides, int material);
    // A thin upright fin through `columns` (ordered by z); every other column gap takes
    // `stripeMaterial` when it is not negative.
    void AddFin(const std::vector<FinColumn>& columns, int material, int stripeMaterial);

    // [SECTION] results
    const std::map<int, Primitive>& Primitives() const { return _primitives; }
    bool Empty() const { return _primitives.empty(); }
    size_t TriangleCount() const;
    // Scales every vertex about the part's origin.
    void Scale(float factor);

private:
    void AddPainted(const Paint& paint, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward);
    void Emit(int material, glm::vec3 a, glm::vec3 b, glm::vec3 c);

    std::map<int, Primitive> _primitives;
};

}  // namespace dinoassets
