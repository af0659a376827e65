#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace dinoassets {

// One cross-section of a loft: an ellipse around `centre`, `halfWidth` sideways (x) and
// `halfHeight` up and down.
struct Ring {
    glm::vec3 centre{0.0f};
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// One column of a fin or sail standing on the x = 0 plane: at `z` it spans from `bottom` to `top`
// in y.
struct FinColumn {
    float z = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};

// 0 below e0, 1 above e1, smooth between: the paints' blend between two colours.
inline float SmoothStep(float e0, float e1, float x) {
    float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// What a stretch of surface is, for its paint.
enum class Surface { Skin, Mouth, Sail, Fin, Claw, Tooth, Eye };

// The skinned mesh of a whole animal, in the model's frame (rest pose): one index list over
// vertices that carry a smooth normal, a colour and up to four bone weights.
struct SkinnedMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colours;
    std::vector<std::array<int, 4>> bones;  // node indices of the model
    std::vector<glm::vec4> weights;         // sum to 1, in bone order
    std::vector<uint32_t> indices;
};

// The body of an animal as one closed smooth surface: rounded shapes (lofts, blobs, fins) each
// tied to a bone and blended into each other with a soft fillet, minus carved shapes (the mouth),
// turned into triangles on a grid (marching cubes traced face by face, vertices projected onto the
// surface, normals from the surface's gradient). Small hard details (eyes, teeth, claws) are
// separate closed meshes tied rigidly to one bone. Weights: every shape pulls its bone's share by
// how near it is, falling off over the shape's fillet; a split plane between two bones (head and
// jaw) shares their pull out by side.
class SkinnedBody {
public:
    // Paint of a vertex from where it is, which way it faces, what surface it belongs to.
    using Painter = std::function<glm::vec3(glm::vec3 position, glm::vec3 normal, Surface)>;

    // [SECTION] smooth shapes (model frame)
    // A tube through `rings` (rounded at both ends), blended into the rest over `fillet`.
    void AddLoft(int bone, const std::vector<Ring>& rings, float fillet,
                 Surface surface = Surface::Skin);
    // An ellipsoid.
    void AddBlob(int bone, glm::vec3 centre, glm::vec3 radii, float fillet,
                 Surface surface = Surface::Skin);
    // A fin on the plane x = `x`, through `columns` (ordered by z), `halfThickness` thick at its
    // lowest point and `tipThickness` at its highest.
    void AddFin(int bone, float x, const std::vector<FinColumn>& columns, float halfThickness,
                float tipThickness, float fillet, Surface surface);
    // Carves a slab out of everything: from `from` to `to` (its length, along z), `halfGap`
    // thick (y) and `halfWidth` wide (x), rounded by `fillet`. Vertices near it take the mouth
    // paint.
    void Carve(glm::vec3 from, glm::vec3 to, float halfGap, float halfWidth, float fillet);
    // Vertices above the plane through `point` with normal `up` share `upper`+`lower`'s pull all
    // to `upper`, those below to `lower`; behind `hingeZ` (smaller z) the share blends over
    // `blend`.
    void Split(int upper, int lower, glm::vec3 point, glm::vec3 up, float hingeZ, float blend);

    // [SECTION] hard details (model frame)
    // An eyeball looking along `look`: pupil, iris, white and a highlight up and forward.
    void AddEye(int bone, glm::vec3 centre, float radius, glm::vec3 look, glm::vec3 iris);
    // A cone from a `radius` circle at `base` to `tip`, rounded at the tip.
    void AddCone(int bone, glm::vec3 base, glm::vec3 tip, float radius, Surface surface);

    // [SECTION] results
    // The surface on a grid of `cell` (in x `thinFraction` of that, for thin fins), painted by
    // `paint`; eye colours come from their own rule (teeth and claws through `paint`).
    SkinnedMesh Build(float cell, float thinFraction, const Painter& paint) const;
    // The smooth surface is simplified to about `triangles` (0: as traced), never moving it by
    // more than `maxError` of its extent; the hard details keep every triangle.
    // Colour edges count as steps of `colourLift` per unit of brightness.
    void SetTriangleBudget(size_t triangles, float maxError, float colourLift) {
        _targetTriangles = triangles;
        _maxSimplifyError = maxError;
        _colourLift = colourLift;
    }

private:
    struct Shape {
        enum class Kind { Loft, Blob, Fin, Slab } kind = Kind::Blob;
        int bone = 0;
        Surface surface = Surface::Skin;
        float fillet = 0.1f;
        // loft: round cones between consecutive rings
        std::vector<Ring> rings;
        // blob
        glm::vec3 centre{0.0f}, radii{1.0f};
        // fin
        float x = 0.0f, halfThickness = 0.0f, tipThickness = 0.0f, low = 0.0f, high = 0.0f;
        std::vector<glm::vec2> polygon;  // (z, y)
        // slab
        glm::vec3 from{0.0f}, to{0.0f};
        float halfGap = 0.0f, halfWidth = 0.0f;
        // bounds, grown by the fillet
        glm::vec3 boundsLow{0.0f}, boundsHigh{0.0f};
    };
    struct SplitRule {
        int upper, lower;
        glm::vec3 point, up;
        float hingeZ, blend;
    };
    struct Detail {
        int bone;
        Surface surface;
        std::vector<glm::vec3> positions, normals;
        std::vector<glm::vec4> colours;  // empty: painted
        std::vector<uint32_t> indices;
    };

    static float Distance(const Shape& shape, glm::vec3 p);
    float Field(glm::vec3 p) const;
    glm::vec3 Gradient(glm::vec3 p, float h) const;
    void Bounds(glm::vec3& low, glm::vec3& high) const;
    void Weigh(glm::vec3 p, std::array<int, 4>& bones, glm::vec4& weights, Surface& surface) const;
    void SimplifySurface(SkinnedMesh& mesh, float cell, const Painter& paint) const;
    static void OrderForDrawing(SkinnedMesh& mesh);

    std::vector<Shape> _shapes;
    std::vector<Shape> _carved;
    std::vector<SplitRule> _splits;
    std::vector<Detail> _details;
    size_t _targetTriangles = 0;
    float _maxSimplifyError = 0.0f;
    float _colourLift = 0.0f;
};

}  // namespace dinoassets
