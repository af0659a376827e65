/*
 * Turns shape descriptions into flat-shaded triangles collected per material. The shapes work out
 * a rough outward direction for each face and pass it on with the corners; AddTriangle and
 * AddPainted flip the winding to match it, and AddPainted also picks the material from the normal.
 * Both end in Emit, which drops slivers and stores the vertices. The one piece of state is the map
 * of primitives, which grows with each shape, so Scale affects only what was added before it.
 */
#include "MeshBuilder.h"

#include <cmath>

namespace dinoassets {

namespace {

constexpr float PI = 3.14159265358979f;
// Compared with the length of a cross product, which is twice the triangle's area, so the real
// cut-off is an area of 5e-10.
constexpr float MIN_AREA = 1e-9f;

// Left unnormalized on purpose of its callers: the direction follows the winding, and a length
// near zero tells them that the triangle is degenerate.
glm::vec3 FaceNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    return glm::cross(b - a, c - a);
}

// Side and up axes of a ring whose path runs along `tangent`: the side axis is the part's x axis
// made perpendicular to the path, the up axis completes the frame.
void RingFrame(glm::vec3 tangent, glm::vec3& side, glm::vec3& up) {
    // A path running almost along x would leave next to nothing of the x axis after the projection
    // below, so z takes over there. `tangent` must have unit length. For (0, 0, 1) the side is (1,
    // 0, 0) and up is (0, 1, 0).
    glm::vec3 reference = std::abs(tangent.x) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    side = glm::normalize(reference - glm::dot(reference, tangent) * tangent);
    up = glm::normalize(glm::cross(tangent, side));
}

// Closest point to `p` on the segment from `a` to `b`.
glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float length2 = glm::dot(ab, ab);
    if (length2 < 1e-12f) {
        return a;
    }
    float t = glm::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f);
    return a + t * ab;
}

}  // namespace

void MeshBuilder::Emit(int material, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = FaceNormal(a, b, c);
    float area2 = glm::length(n);
    if (area2 < MIN_AREA) {
        return;
    }
    n /= area2;
    // The lookup creates the material's entry on first use. Coming after the area test, it leaves
    // no empty primitive behind when a material's triangles are all dropped, which Empty() relies
    // on.
    Primitive& primitive = _primitives[material];
    for (glm::vec3 p : {a, b, c}) {
        primitive.positions.push_back(p);
        primitive.normals.push_back(n);
    }
}

void MeshBuilder::AddTriangle(int material, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                              glm::vec3 outward) {
    // Only the sign of the dot product counts, so `outward` may have any length and need only lie
    // within 90° of the true normal.
    if (glm::dot(FaceNormal(a, b, c), outward) < 0.0f) {
        std::swap(b, c);
    }
    Emit(material, a, b, c);
}

void MeshBuilder::AddPainted(const Paint& paint, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                             glm::vec3 outward) {
    glm::vec3 n = FaceNormal(a, b, c);
    if (glm::length(n) < MIN_AREA) {
        return;
    }
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
        // The normal has to turn together with the corners, because the material bands below read
        // its y.
        n = -n;
    }
    n = glm::normalize(n);
    int material = paint.main;
    // `below` is tested first and wins if the two bands overlap. With belowY at -0.45, a face
    // whose normal points more than about 27° below the horizontal takes it.
    if (paint.below >= 0 && n.y < paint.belowY) {
        material = paint.below;
    } else if (paint.above >= 0 && n.y > paint.aboveY) {
        material = paint.above;
    }
    Emit(material, a, b, c);
}

void MeshBuilder::AddLoft(const std::vector<Ring>& rings, int sides, const Paint& paint) {
    const size_t count = rings.size();
    if (count < 2 || sides < 3) {
        return;
    }
    // Ring outlines. Vertices sit at 90° + 180°/sides + k·360°/sides so that a flat face lies on
    // top and one underneath (the belly band then follows one clean face).
    std::vector<std::vector<glm::vec3>> outlines(count);
    std::vector<glm::vec3> tangents(count);
    for (size_t i = 0; i < count; ++i) {
        // The tangent runs from the previous ring to the next, so a ring at a bend tilts between
        // its two segments; the first and last ring use their single neighbour.
        glm::vec3 before = rings[i > 0 ? i - 1 : i].centre;
        glm::vec3 after = rings[i + 1 < count ? i + 1 : i].centre;
        glm::vec3 tangent = after - before;
        // Neighbours that coincide give no direction to normalize, so the path is taken to run
        // along +z there.
        tangents[i] = glm::length(tangent) > 1e-6f ? glm::normalize(tangent) : glm::vec3(0, 0, 1);
        glm::vec3 side;
        glm::vec3 up;
        RingFrame(tangents[i], side, up);
        for (int k = 0; k < sides; ++k) {
            // With 4 sides the corners sit at 135°, 225°, 315° and 45°, so the flat top lies at
            // only 0.71 of halfHeight: the half sizes bound the corners, not the faces.
            float angle = 0.5f * PI + PI / sides + 2.0f * PI * k / sides;
            outlines[i].push_back(rings[i].centre + side * (rings[i].halfWidth * std::cos(angle)) +
                                  up * (rings[i].halfHeight * std::sin(angle)));
        }
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        for (int k = 0; k < sides; ++k) {
            int next = (k + 1) % sides;
            glm::vec3 a = outlines[i][k];
            glm::vec3 b = outlines[i][next];
            glm::vec3 c = outlines[i + 1][next];
            glm::vec3 d = outlines[i + 1][k];
            // Each quad is split along a-c. For each half, outward runs from the nearest point of
            // the path segment to the triangle's centroid, which still points away from the path
            // when the segment is long or tapers.
            glm::vec3 centroid1 = (a + b + c) / 3.0f;
            glm::vec3 centroid2 = (a + c + d) / 3.0f;
            AddPainted(
                paint, a, b, c,
                centroid1 - ClosestOnSegment(centroid1, rings[i].centre, rings[i + 1].centre));
            AddPainted(
                paint, a, c, d,
                centroid2 - ClosestOnSegment(centroid2, rings[i].centre, rings[i + 1].centre));
        }
    }
    // End caps, fanned from the ring's centre.
    const size_t ends[2] = {0, count - 1};
    for (size_t end : ends) {
        // The path leaves the tube at its last ring and enters at its first, hence the opposite
        // signs. At a ring of zero size the cap triangles have no area and are dropped.
        glm::vec3 outward = end == 0 ? -tangents[end] : tangents[end];
        for (int k = 0; k < sides; ++k) {
            AddPainted(paint, rings[end].centre, outlines[end][k], outlines[end][(k + 1) % sides],
                       outward);
        }
    }
}

void MeshBuilder::AddBox(glm::vec3 centre, glm::vec3 h, int material) {
    glm::vec3 corner[8];
    // The bits of the index choose the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        corner[i] =
            centre + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    }
    // Each face lists its corners in order around its edge, so that the two triangles sharing the
    // diagonal f[0]-f[2] cover it. The winding differs between faces, and AddTriangle evens that
    // out.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        glm::vec3 faceCentre = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) / 4.0f;
        glm::vec3 outward = faceCentre - centre;
        AddTriangle(material, corner[f[0]], corner[f[1]], corner[f[2]], outward);
        AddTriangle(material, corner[f[0]], corner[f[2]], corner[f[3]], outward);
    }
}

void MeshBuilder::AddSpike(glm::vec3 base, glm::vec3 tip, float radius, int sides, int material) {
    glm::vec3 axis = tip - base;
    // Without a length there is no direction to build the base polygon around, so nothing is
    // added.
    if (glm::length(axis) < 1e-6f) {
        return;
    }
    glm::vec3 direction = glm::normalize(axis);
    glm::vec3 side;
    glm::vec3 up;
    RingFrame(direction, side, up);
    std::vector<glm::vec3> outline;
    for (int k = 0; k < sides; ++k) {
        float angle = 2.0f * PI * k / sides;
        outline.push_back(base + radius * (std::cos(angle) * side + std::sin(angle) * up));
    }
    for (int k = 0; k < sides; ++k) {
        glm::vec3 a = outline[k];
        glm::vec3 b = outline[(k + 1) % sides];
        glm::vec3 centroid = (a + b + tip) / 3.0f;
        AddTriangle(material, a, b, tip, centroid - ClosestOnSegment(centroid, base, tip));
        // The base is closed too, with a fan facing away from the tip.
        AddTriangle(material, base, a, b, -direction);
    }
}

void MeshBuilder::AddFin(const std::vector<FinColumn>& columns, int material, int stripeMaterial) {
    const size_t count = columns.size();
    if (count < 2) {
        return;
    }
    // Per column: bottom-left, top-left, top-right, bottom-right.
    std::vector<std::array<glm::vec3, 4>> corners(count);
    for (size_t i = 0; i < count; ++i) {
        const FinColumn& c = columns[i];
        // The taper leans the side faces slightly upwards, yet plain -x and +x still serve as
        // their outward directions.
        float topHalf = c.halfThickness / 3.0f;
        corners[i] = {glm::vec3(-c.halfThickness, c.bottom, c.z), glm::vec3(-topHalf, c.top, c.z),
                      glm::vec3(topHalf, c.top, c.z), glm::vec3(c.halfThickness, c.bottom, c.z)};
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        // Stripes fall on the odd gaps: with five columns, gaps 0 and 2 take `material`, 1 and 3
        // the stripe.
        int m = (stripeMaterial >= 0 && i % 2 == 1) ? stripeMaterial : material;
        const auto& p = corners[i];
        const auto& q = corners[i + 1];
        // The top edge turned by 90° in the yz plane gives its outward direction: an edge rising
        // by 1 over a z step of 2 gives (0, 2, -1), up and backwards. The bottom edge is turned
        // the same way and negated. Both rely on z growing from column to column; falling z would
        // turn them inwards.
        glm::vec3 along(0.0f, q[1].y - p[1].y, q[1].z - p[1].z);
        glm::vec3 topOut = glm::vec3(0.0f, along.z, -along.y);
        glm::vec3 alongBottom(0.0f, q[0].y - p[0].y, q[0].z - p[0].z);
        glm::vec3 bottomOut = -glm::vec3(0.0f, alongBottom.z, -alongBottom.y);
        // left (x < 0) and right sides
        AddTriangle(m, p[0], p[1], q[1], glm::vec3(-1, 0, 0));
        AddTriangle(m, p[0], q[1], q[0], glm::vec3(-1, 0, 0));
        AddTriangle(m, p[3], p[2], q[2], glm::vec3(1, 0, 0));
        AddTriangle(m, p[3], q[2], q[3], glm::vec3(1, 0, 0));
        // top edge and bottom edge
        AddTriangle(m, p[1], p[2], q[2], topOut);
        AddTriangle(m, p[1], q[2], q[1], topOut);
        AddTriangle(m, p[0], p[3], q[3], bottomOut);
        AddTriangle(m, p[0], q[3], q[0], bottomOut);
    }
    for (size_t end : {size_t{0}, count - 1}) {
        const auto& p = corners[end];
        glm::vec3 outward = end == 0 ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, 1);
        // The end caps take `material` even where the neighbouring gap is striped.
        AddTriangle(material, p[0], p[1], p[2], outward);
        AddTriangle(material, p[0], p[2], p[3], outward);
    }
}

size_t MeshBuilder::TriangleCount() const {
    size_t count = 0;
    for (const auto& [material, primitive] : _primitives) {
        count += primitive.positions.size() / 3;
    }
    return count;
}

void MeshBuilder::Scale(float factor) {
    // The normals stay as they are, since a uniform positive factor changes no direction.
    for (auto& [material, primitive] : _primitives) {
        for (glm::vec3& p : primitive.positions) {
            p *= factor;
        }
    }
}

}  // namespace dinoassets
