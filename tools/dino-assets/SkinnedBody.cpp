/*
 * Builds a skinned, painted triangle mesh from rounded shapes that blend into one signed distance
 * field, negative inside. The Add, Carve and Split calls only record shapes, cuts, weight rules
 * and rigid details, so they must come before Build. Build samples the field on a grid, traces the
 * zero surface, thins it with SimplifySurface, and only then asks Gradient, Weigh and the painter
 * for the normal, bones and colour of each vertex left. Eyes and cones skip the field: their ready
 * triangles are appended afterwards, each on a single bone. OrderForDrawing comes last because it
 * permutes every vertex stream together.
 */
#include "SkinnedBody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include <meshoptimizer.h>

namespace dinoassets {

namespace {

constexpr float PI = 3.14159265358979f;
// Starting value for minimum searches and for empty boxes, so the model has to stay well within
// 1e6 units of the origin.
constexpr float FAR = 1e6f;

// Polynomial smooth minimum: the two fields joined by a fillet of radius about k.
float SmoothMin(float a, float b, float k) {
    // The division by k below needs k above zero; a zero fillet gives a hard join.
    if (k <= 0.0f) {
        return std::min(a, b);
    }
    // h is 1 where the fields are equal and 0 once they differ by k or more, so the blend is
    // local. With a = b = 0.1 and k = 0.2 the result is 0.1 - 0.05 = 0.05; with b = 0.3 it is
    // plain 0.1.
    float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

// Distance to a cone with rounded ends: a sphere of r1 at a, one of r2 at b, and the cone that
// touches both.
float RoundCone(glm::vec3 p, glm::vec3 a, glm::vec3 b, float r1, float r2) {
    glm::vec3 ba = b - a;
    float l2 = glm::dot(ba, ba);
    float rr = r1 - r2;
    // Equal centres also end here, since 0 <= rr * rr, so the division by l2 below is never by
    // zero.
    if (l2 <= rr * rr) {  // one sphere holds the other
        return r1 > r2 ? glm::length(p - a) - r1 : glm::length(p - b) - r2;
    }
    float a2 = l2 - rr * rr;
    float il2 = 1.0f / l2;
    glm::vec3 pa = p - a;
    float y = glm::dot(pa, ba);
    float z = y - l2;
    // xv is the offset from the axis times l2. x2, y2 and z2 are therefore squared lengths scaled
    // by l2 squared, which saves square roots until the result is scaled back by il2.
    glm::vec3 xv = pa * l2 - ba * y;
    float x2 = glm::dot(xv, xv);
    float y2 = y * y * l2;
    float z2 = z * z * l2;
    float k = (rr > 0 ? 1.0f : (rr < 0 ? -1.0f : 0.0f)) * rr * rr * x2;
    // Past the cone's end at b the nearest surface is b's sphere; the next test does the same for
    // a, and what remains is the slanted side. For a = (0,0,0), b = (0,0,2), both radii 0.5 and p
    // = (1,0,1), neither test holds and the side gives 4 * 0.25 - 0.5 = 0.5.
    if ((z > 0 ? 1.0f : -1.0f) * a2 * z2 > k) {
        return std::sqrt(x2 + z2) * il2 - r2;
    }
    if ((y > 0 ? 1.0f : -1.0f) * a2 * y2 < k) {
        return std::sqrt(x2 + y2) * il2 - r1;
    }
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// Signed distance to a simple polygon in the plane (negative inside).
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    // d holds the squared distance to the outline, so one square root at the end is enough. The
    // outline needs at least one point.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // j trails i and starts at the last point, so the closing edge is covered without repeating
    // the first point in the list.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        glm::vec2 e = v[j] - v[i];
        glm::vec2 w = p - v[i];
        glm::vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y;
        bool c2 = p.y < v[j].y;
        bool c3 = e.x * w.y > e.y * w.x;
        // Each edge that a ray from p crosses flips the sign, so an odd number of crossings means
        // inside. The half-open comparison in y counts a corner shared by two edges consistently.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

// Zero inside the box or on it, otherwise the straight distance to it. Callers use the zero to
// tell that the shape itself must be evaluated.
float BoxDistance(glm::vec3 p, glm::vec3 low, glm::vec3 high) {
    glm::vec3 q = glm::max(glm::max(low - p, p - high), glm::vec3(0.0f));
    return glm::length(q);
}

// The unit sphere as latitude rings, `rings` from pole to pole and `sides` around, with +z the
// pole; the caller places and paints it.
void Sphere(int rings, int sides, std::vector<glm::vec3>& points, std::vector<uint32_t>& indices) {
    uint32_t base = static_cast<uint32_t>(points.size());
    for (int r = 0; r <= rings; ++r) {
        float theta = PI * static_cast<float>(r) / rings;
        // The seam is stored twice, at s = 0 and s = sides, so a row holds sides + 1 points and
        // the index step from one row to the next is sides + 1.
        for (int s = 0; s <= sides; ++s) {
            float phi = 2.0f * PI * static_cast<float>(s) / sides;
            points.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                              std::cos(theta)});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            uint32_t a = base + static_cast<uint32_t>(r * (sides + 1) + s);
            uint32_t b = a + static_cast<uint32_t>(sides + 1);
            // At a pole the whole row falls on one point, so one triangle of each quad would have
            // no area; the first and last rows emit only the other one.
            if (r > 0) {
                indices.insert(indices.end(), {a, b, a + 1});
            }
            if (r < rings - 1) {
                indices.insert(indices.end(), {a + 1, b, b + 1});
            }
        }
    }
}

// A frame (x, y, z columns) whose z is `axis`.
glm::mat3 FrameAlong(glm::vec3 axis) {
    glm::vec3 z = glm::normalize(axis);
    // The helper must not be nearly parallel to z or the cross product would vanish, so a steep
    // axis switches to the x direction. The axis itself must not have zero length.
    glm::vec3 helper = std::abs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 x = glm::normalize(glm::cross(helper, z));
    // This order makes the frame right-handed, so points turned by it keep the winding of their
    // triangles.
    glm::vec3 y = glm::cross(z, x);
    return glm::mat3(x, y, z);
}

}  // namespace

// [SECTION] shapes

void SkinnedBody::AddLoft(int bone, const std::vector<Ring>& rings, float fillet, Surface surface) {
    Shape s;
    s.kind = Shape::Kind::Loft;
    s.bone = bone;
    s.surface = surface;
    s.fillet = fillet;
    s.rings = rings;
    // The box starts inside out, so a loft without rings stays far from every point and Field does
    // not evaluate it.
    s.boundsLow = glm::vec3(FAR);
    s.boundsHigh = glm::vec3(-FAR);
    for (const Ring& r : rings) {
        // The rounded end of a loft reaches along z too, so the box takes the larger half size
        // there. A ring at the origin of half width 0.3 and half height 0.2 with fillet 0.1 gives
        // a box of ±0.4, ±0.3, ±0.4.
        glm::vec3 e(r.halfWidth, r.halfHeight, std::max(r.halfWidth, r.halfHeight));
        s.boundsLow = glm::min(s.boundsLow, r.centre - e - fillet);
        s.boundsHigh = glm::max(s.boundsHigh, r.centre + e + fillet);
    }
    _shapes.push_back(s);
}

// Adds an ellipsoid. Distance divides by the radii, so none of them may be zero.
void SkinnedBody::AddBlob(int bone, glm::vec3 centre, glm::vec3 radii, float fillet,
                          Surface surface) {
    Shape s;
    s.kind = Shape::Kind::Blob;
    s.bone = bone;
    s.surface = surface;
    s.fillet = fillet;
    s.centre = centre;
    s.radii = radii;
    s.boundsLow = centre - radii - fillet;
    s.boundsHigh = centre + radii + fillet;
    _shapes.push_back(s);
}

// Adds a flat plate in the plane at `x`, outlined by columns of top and bottom heights. Columns
// must be non-empty and run from low z to high z, because the first and last give the box its z
// range.
void SkinnedBody::AddFin(int bone, float x, const std::vector<FinColumn>& columns,
                         float halfThickness, float tipThickness, float fillet, Surface surface) {
    Shape s;
    s.kind = Shape::Kind::Fin;
    s.bone = bone;
    s.surface = surface;
    s.fillet = fillet;
    s.x = x;
    s.halfThickness = halfThickness;
    s.tipThickness = tipThickness;
    s.low = FAR;
    s.high = -FAR;
    for (const FinColumn& c : columns) {
        s.polygon.push_back({c.z, c.top});
        s.low = std::min(s.low, c.bottom);
        s.high = std::max(s.high, c.top);
    }
    // The tops run forward and the bottoms come back in reverse, which makes one closed outline
    // that does not cross itself between columns.
    for (auto c = columns.rbegin(); c != columns.rend(); ++c) {
        s.polygon.push_back({c->z, c->bottom});
    }
    // The box takes its width from halfThickness alone, so it encloses the fin as long as the tip
    // is no thicker than the base.
    s.boundsLow = glm::vec3(x - halfThickness - fillet, s.low - fillet, columns.front().z - fillet);
    s.boundsHigh =
        glm::vec3(x + halfThickness + fillet, s.high + fillet, columns.back().z + fillet);
    _shapes.push_back(s);
}

// Records a flat box between two points that Field subtracts from the finished union, so it cuts
// shapes added after it as well. The points must differ and must not lie along x, since Distance
// builds the cut's own axes from that line.
void SkinnedBody::Carve(glm::vec3 from, glm::vec3 to, float halfGap, float halfWidth,
                        float fillet) {
    Shape s;
    s.kind = Shape::Kind::Slab;
    s.surface = Surface::Mouth;
    s.from = from;
    s.to = to;
    s.halfGap = halfGap;
    s.halfWidth = halfWidth;
    s.fillet = fillet;
    glm::vec3 e(halfWidth, halfGap, 0.0f);
    s.boundsLow = glm::min(from, to) - e - fillet;
    s.boundsHigh = glm::max(from, to) + e + fillet;
    _carved.push_back(s);
}

// Records how two bones share their weight on either side of a plane. Weigh applies the rules in
// the order they were added, each to the pulls left by the one before. `up` is normalised here so
// that the offset measured later is a true distance.
void SkinnedBody::Split(int upper, int lower, glm::vec3 point, glm::vec3 up, float hingeZ,
                        float blend) {
    _splits.push_back({upper, lower, point, glm::normalize(up), hingeZ, blend});
}

// Adds a sphere with colours fixed per vertex, which Build then uses instead of asking the
// painter. The sphere's pole is turned to `look`, so pupil, iris and rim follow its rings.
void SkinnedBody::AddEye(int bone, glm::vec3 centre, float radius, glm::vec3 look, glm::vec3 iris) {
    Detail d;
    d.bone = bone;
    d.surface = Surface::Eye;
    std::vector<glm::vec3> unit;
    Sphere(28, 40, unit, d.indices);
    glm::mat3 frame = FrameAlong(look);
    glm::vec3 lookDir = glm::normalize(look);
    // the highlight sits up and towards the snout from the pupil
    glm::vec3 glint = glm::normalize(lookDir + glm::vec3(0.0f, 0.55f, 0.35f));
    for (const glm::vec3& u : unit) {
        glm::vec3 n = frame * u;
        d.positions.push_back(centre + n * radius);
        d.normals.push_back(n);
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, hence the clamp.
        float angle = std::acos(glm::clamp(glm::dot(n, lookDir), -1.0f, 1.0f));
        float toGlint = std::acos(glm::clamp(glm::dot(n, glint), -1.0f, 1.0f));
        glm::vec3 c(0.97f, 0.96f, 0.92f);  // the white
        // The highlight is tested first so that it covers pupil and iris. Below it the rings,
        // 0.112 radians apart, decide the bands: rings 0 to 3 (up to 0.337) are pupil, 4 and 5
        // iris, 6 (0.673) the rim, and 7 (0.785) white.
        if (toGlint < 0.17f) {
            c = glm::vec3(1.0f);
        } else if (angle < 0.42f) {
            c = glm::vec3(0.05f, 0.04f, 0.04f);  // pupil
        } else if (angle < 0.66f) {
            c = iris;
        } else if (angle < 0.72f) {
            c = iris * 0.55f;  // dark rim round the iris
        }
        d.colours.push_back(glm::vec4(c, 1.0f));
    }
    _details.push_back(std::move(d));
}

// Adds a horn or claw shape as a closed cone of 38 vertices: 0 is the base centre, 1 to 36 are
// three rings of 12, and 37 is the tip. Its colours stay empty, so Build paints it by `surface`.
// Base and tip must differ.
void SkinnedBody::AddCone(int bone, glm::vec3 base, glm::vec3 tip, float radius, Surface surface) {
    Detail d;
    d.bone = bone;
    d.surface = surface;
    const int sides = 12;
    glm::mat3 frame = FrameAlong(tip - base);
    float length = glm::length(tip - base);
    // The side of a cone leans, so its normal tilts towards the tip by radius over length; a cone
    // as wide in radius as it is long has normals at 45 degrees.
    float slope = radius / length;
    // base cap centre, ring, and a small rounded cap near the tip
    d.positions.push_back(base);
    d.normals.push_back(-frame[2]);
    for (int ring = 0; ring < 3; ++ring) {
        // The rings sit at 0, 60 and 90 percent of the length with the full radius, 0.4 and 0.1 of
        // it.
        float u = ring == 0 ? 0.0f : (ring == 1 ? 0.6f : 0.9f);
        for (int s = 0; s < sides; ++s) {
            float phi = 2.0f * PI * static_cast<float>(s) / sides;
            glm::vec3 around = frame[0] * std::cos(phi) + frame[1] * std::sin(phi);
            d.positions.push_back(base + frame[2] * (length * u) + around * (radius * (1.0f - u)));
            d.normals.push_back(glm::normalize(around + frame[2] * slope));
        }
    }
    d.positions.push_back(tip);
    d.normals.push_back(frame[2]);
    uint32_t tipIndex = static_cast<uint32_t>(d.positions.size() - 1);
    for (uint32_t s = 0; s < sides; ++s) {
        // These rings do not repeat their first vertex, so the last side wraps round to vertex 0
        // of its ring.
        uint32_t next = (s + 1) % sides;
        d.indices.insert(d.indices.end(), {0, 1 + next, 1 + s});
        for (uint32_t ring = 0; ring < 2; ++ring) {
            uint32_t a = 1 + ring * sides;
            uint32_t b = a + sides;
            d.indices.insert(d.indices.end(), {a + s, a + next, b + next, a + s, b + next, b + s});
        }
        uint32_t top = 1 + 2 * sides;
        d.indices.insert(d.indices.end(), {top + s, top + next, tipIndex});
    }
    _details.push_back(std::move(d));
}

// [SECTION] the field

float SkinnedBody::Distance(const Shape& s, glm::vec3 p) {
    // The results are close to true distances rather than exact for every kind, which is why Build
    // corrects its vertices several times.
    switch (s.kind) {
        case Shape::Kind::Blob: {
            glm::vec3 q = (p - s.centre) / s.radii;
            float k0 = glm::length(q);
            float k1 = glm::length(q / s.radii);
            // Exact for a sphere: with radius 2 and p 3 from the centre, k0 = 1.5 and k1 = 0.75
            // give 1. At the centre k1 is zero, so the depth to the nearest side is returned.
            return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min({s.radii.x, s.radii.y, s.radii.z});
        }
        case Shape::Kind::Loft: {
            float d = FAR;
            // Each pair of neighbouring rings makes one rounded cone, and a plain minimum joins
            // them because both share the sphere at their common ring. Fewer than two rings leave
            // the distance at FAR.
            for (size_t i = 0; i + 1 < s.rings.size(); ++i) {
                const Ring& a = s.rings[i];
                const Ring& b = s.rings[i + 1];
                // elliptic sections: squeeze x by the sections' mean width/height ratio
                float ratio =
                    (a.halfWidth + b.halfWidth) / std::max(1e-4f, a.halfHeight + b.halfHeight);
                float cx = 0.5f * (a.centre.x + b.centre.x);
                glm::vec3 q(cx + (p.x - cx) / ratio, p.y, p.z);
                // The cones use the half height as radius, so x is rescaled to match. When the
                // section is narrow that stretches distances, and the factor brings them back:
                // half width 0.1 and half height 0.2 put a point 0.2 to the side at 0.4, and (0.4
                // - 0.2) * 0.5 = 0.1.
                float di = RoundCone(q, a.centre, b.centre, a.halfHeight, b.halfHeight) *
                           std::min(1.0f, ratio);
                d = std::min(d, di);
            }
            return d;
        }
        case Shape::Kind::Fin: {
            float inPlane = Polygon({p.z, p.y}, s.polygon);
            // u runs from 0 at the fin's lowest point to 1 at its highest, so the thickness
            // changes with height over the whole fin and not per column.
            float u = glm::clamp((p.y - s.low) / std::max(1e-4f, s.high - s.low), 0.0f, 1.0f);
            float half = glm::mix(s.halfThickness, s.tipThickness, u);
            // rounded extrusion of the outline: edges are round beads of the local thickness
            float across = std::abs(p.x - s.x);
            // Shifting the outline distance by the half thickness keeps the rounded rim within the
            // outline: on the outline at the middle plane, w is (half, 0) and the result is zero.
            glm::vec2 w(inPlane + half, across);
            return std::min(std::max(w.x, w.y), 0.0f) + glm::length(glm::max(w, glm::vec2(0.0f))) -
                   half;
        }
        case Shape::Kind::Slab: {
            glm::vec3 axis = s.to - s.from;
            float length = glm::length(axis);
            glm::vec3 z = axis / length;
            glm::vec3 x(1, 0, 0);
            // Width stays along the model's x while the gap is measured across the cut's slope.
            // For a cut straight along z this gives y = (0, 1, 0).
            glm::vec3 y = glm::normalize(glm::cross(z, x));
            glm::vec3 d = p - 0.5f * (s.from + s.to);
            glm::vec3 local(glm::dot(d, x), glm::dot(d, y), glm::dot(d, z));
            glm::vec3 q = glm::abs(local) - glm::vec3(s.halfWidth, s.halfGap, 0.5f * length);
            // Outside, the positive parts give the distance to the nearest face, edge or corner;
            // inside they are zero and the second term gives the negative depth to the nearest
            // face.
            return glm::length(glm::max(q, glm::vec3(0.0f))) +
                   std::min(std::max({q.x, q.y, q.z}), 0.0f);
        }
    }
    return FAR;
}

float SkinnedBody::Field(glm::vec3 p) const {
    // Each shape is blended by its own fillet into everything added before it, so the order of
    // adding can slightly change a fillet where three or more meet.
    float f = FAR;
    for (const Shape& s : _shapes) {
        // Outside its box (the shape's bounds grown by its fillet) a shape is at least that far
        // plus the fillet away: too far to change the blend, so it is not evaluated.
        float d = BoxDistance(p, s.boundsLow, s.boundsHigh);
        d = d > 0.0f ? d + s.fillet : Distance(s, p);
        f = SmoothMin(f, d, s.fillet);
    }
    for (const Shape& s : _carved) {
        float d = BoxDistance(p, s.boundsLow, s.boundsHigh);
        d = d > 0.0f ? d + s.fillet : Distance(s, p);
        // Negating both sides turns the smooth minimum into a smooth maximum of f and -d, which
        // subtracts the slab. A point 0.3 deep in the body and 0.1 deep in a slab with a fillet of
        // 0.05 becomes +0.1, outside.
        f = -SmoothMin(-f, d, s.fillet);
    }
    return f;
}

// Unit direction in which the field grows, which is outwards, from central differences at distance
// h. A larger h smooths over small creases. Each call costs six Field evaluations. Where the
// differences cancel, straight up is returned so that callers do not divide by zero.
glm::vec3 SkinnedBody::Gradient(glm::vec3 p, float h) const {
    glm::vec3 g(Field(p + glm::vec3(h, 0, 0)) - Field(p - glm::vec3(h, 0, 0)),
                Field(p + glm::vec3(0, h, 0)) - Field(p - glm::vec3(0, h, 0)),
                Field(p + glm::vec3(0, 0, h)) - Field(p - glm::vec3(0, 0, h)));
    float length = glm::length(g);
    return length > 0.0f ? g / length : glm::vec3(0, 1, 0);
}

// The carved slabs are left out because they only take material away. The body needs at least one
// shape, otherwise low stays above high and Build has no grid to walk.
void SkinnedBody::Bounds(glm::vec3& low, glm::vec3& high) const {
    low = glm::vec3(FAR);
    high = glm::vec3(-FAR);
    for (const Shape& s : _shapes) {
        low = glm::min(low, s.boundsLow);
        high = glm::max(high, s.boundsHigh);
    }
}

// [SECTION] weights

void SkinnedBody::Weigh(glm::vec3 p, std::array<int, 4>& bones, glm::vec4& weights,
                        Surface& surface) const {
    std::map<int, float> pull;
    float nearest = FAR;
    std::vector<float> distances(_shapes.size(), FAR);
    for (size_t i = 0; i < _shapes.size(); ++i) {
        const Shape& s = _shapes[i];
        // For a shape with a positive fillet, one skipped here is at least five fillets from p, as
        // its box already includes one. Where the nearest distance is about zero its pull would be
        // near exp(-5 / 0.35), or 6e-7, below the cutoff used further down.
        if (BoxDistance(p, s.boundsLow, s.boundsHigh) < 4.0f * s.fillet) {
            distances[i] = Distance(s, p);
        }
        nearest = std::min(nearest, distances[i]);
    }
    surface = Surface::Skin;
    float nearestPainted = FAR;
    for (size_t i = 0; i < _shapes.size(); ++i) {
        const Shape& s = _shapes[i];
        float excess = std::max(0.0f, distances[i] - nearest);
        // The nearest shape pulls with 1 and the others fade with their extra distance. With a
        // fillet of 0.1, a shape 0.035 farther away pulls with exp(-1), about 0.37. Several shapes
        // on one bone add up.
        float w = std::exp(-excess / std::max(1e-4f, 0.35f * s.fillet));
        if (w > 1e-4f) {
            pull[s.bone] += w;
        }
        // The strict comparison gives a tie to the shape added first.
        if (distances[i] < nearestPainted) {
            nearestPainted = distances[i];
            surface = s.surface;
        }
    }
    // Runs after the shapes so that the lining of a cut wins over whichever shape is nearest.
    for (const Shape& s : _carved) {
        if (Distance(s, p) < 0.6f * s.halfGap + s.fillet) {
            surface = Surface::Mouth;
        }
    }
    for (const SplitRule& rule : _splits) {
        auto u = pull.find(rule.upper);
        auto l = pull.find(rule.lower);
        // The rule only redistributes what the two bones hold together, so either may start with
        // nothing, and their balance against other bones is unchanged.
        float total = (u == pull.end() ? 0.0f : u->second) + (l == pull.end() ? 0.0f : l->second);
        if (total <= 0.0f) {
            continue;
        }
        float side = glm::dot(p - rule.point, rule.up);
        // sharp in front of the hinge, soft behind it
        float behind = std::max(0.0f, rule.hingeZ - p.z);
        float width = 0.02f * rule.blend + behind;
        // With blend 0.5, a point 0.01 above the plane in front of the hinge has width 0.01 and
        // goes wholly to the upper bone. At 0.1 behind the hinge the width is 0.11, the share is
        // 0.545, and the smoothing step makes it 0.57.
        float share = glm::clamp(0.5f + side / (2.0f * std::max(1e-4f, width)), 0.0f, 1.0f);
        share = share * share * (3.0f - 2.0f * share);
        pull[rule.upper] = total * share;
        pull[rule.lower] = total * (1.0f - share);
    }
    std::vector<std::pair<float, int>> ranked;
    for (const auto& [bone, w] : pull) {
        ranked.push_back({w, bone});
    }
    // Equal pulls are ordered by bone index, which keeps the choice of the four bones repeatable.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    ranked.resize(std::min<size_t>(ranked.size(), 4));
    float sum = 0.0f;
    for (auto& r : ranked) {
        // Bones with under 3 percent of the strongest pull are dropped before normalising. The
        // strongest always stays, so the sum is above zero: pulls of 1, 0.25 and 0.02 become
        // weights 0.8, 0.2 and 0.
        if (r.first < 0.03f * ranked.front().first) {
            r.first = 0.0f;
        }
        sum += r.first;
    }
    bones = {0, 0, 0, 0};
    weights = glm::vec4(0.0f);
    for (size_t k = 0; k < ranked.size(); ++k) {
        bones[k] = ranked[k].second;
        weights[static_cast<int>(k)] = ranked[k].first / sum;
    }
    if (ranked.empty()) {
        bones[0] = _shapes.front().bone;
        weights[0] = 1.0f;
    }
}

// [SECTION] polygonising

SkinnedMesh SkinnedBody::Build(float cell, float thinFraction, const Painter& paint) const {
    glm::vec3 low;
    glm::vec3 high;
    Bounds(low, high);
    // The grid is finer across x when thinFraction is below 1, because a part thinner than one
    // step can fall between samples and vanish. The number of samples grows by the same factor.
    const glm::vec3 step(cell * thinFraction, cell, cell);
    // The margin keeps the outermost samples outside the body, so the traced surface closes before
    // it reaches the edge of the grid.
    low -= 2.0f * step;
    high += 2.0f * step;
    // Counts samples, which is one more than the cubes: a padded extent of 2 with a step of 0.25
    // gives 8 cubes and 9 samples.
    const glm::ivec3 n = glm::ivec3(glm::ceil((high - low) / step)) + 1;
    auto index = [&](int i, int j, int k) {
        return static_cast<size_t>(i) +
               static_cast<size_t>(n.x) * (static_cast<size_t>(j) + static_cast<size_t>(n.y) * k);
    };
    auto point = [&](int i, int j, int k) { return low + glm::vec3(i, j, k) * step; };
    std::vector<float> field(static_cast<size_t>(n.x) * n.y * n.z);
    for (int k = 0; k < n.z; ++k) {
        for (int j = 0; j < n.y; ++j) {
            for (int i = 0; i < n.x; ++i) {
                field[index(i, j, k)] = Field(point(i, j, k));
            }
        }
    }

    SkinnedMesh mesh;
    // One vertex per crossed grid edge, shared by the cubes around that edge; without this the
    // triangles of neighbouring cubes would not be connected.
    std::unordered_map<uint64_t, uint32_t> edgeVertex;
    auto vertexOn = [&](size_t a, size_t b, glm::vec3 pa, glm::vec3 pb) -> uint32_t {
        // The smaller index goes in the upper half, so both directions of an edge give the same
        // key. This packing needs the total number of samples to fit in 32 bits.
        uint64_t key =
            a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
        auto found = edgeVertex.find(key);
        if (found != edgeVertex.end()) {
            return found->second;
        }
        float fa = field[a];
        float fb = field[b];
        // The ends have different signs, so the divisor is not zero. For fa = -0.1 and fb = 0.3
        // the crossing is at t = 0.25.
        float t = glm::clamp(fa / (fa - fb), 0.0f, 1.0f);
        glm::vec3 p = glm::mix(pa, pb, t);
        // pull onto the surface along the gradient
        for (int iteration = 0; iteration < 3; ++iteration) {
            // One step by the field value along the unit gradient would land exactly on the
            // surface of a true distance field; blends and squeezed sections bend it, so the step
            // is repeated with fresh values.
            float f = Field(p);
            glm::vec3 g = Gradient(p, cell * 0.05f);
            p -= f * g;
        }
        uint32_t v = static_cast<uint32_t>(mesh.positions.size());
        mesh.positions.push_back(p);
        edgeVertex.emplace(key, v);
        return v;
    };
    // Each cube's surface patch is traced face by face: a face whose corners differ in sign is
    // crossed by one segment (two when its corners alternate, split the way the face's centre
    // value says), the segments of a cube close into loops, and each loop is fanned into
    // triangles. A face is traced the same way from both cubes that share it, so the surface
    // has no cracks. Triangles face along the field's gradient.
    static const int EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // In a corner number, bit 0 is +x, bit 1 is +y and bit 2 is +z. Each face lists its corners in
    // order round its rim, and opposite faces list them in matching order, so two cubes add up a
    // shared face's centre value identically.
    static const int FACES[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    auto edgeOf = [](int a, int b) {
        for (int e = 0; e < 12; ++e) {
            if ((EDGES[e][0] == a && EDGES[e][1] == b) || (EDGES[e][0] == b && EDGES[e][1] == a)) {
                return e;
            }
        }
        return -1;
    };
    // Entry k is the cube edge from the face's corner k to the next one; the first face, 0 1 3 2,
    // gets edges 0, 5, 1, 4.
    static int FACE_EDGES[6][4];
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            FACE_EDGES[f][k] = edgeOf(FACES[f][k], FACES[f][(k + 1) % 4]);
        }
    }
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a == b || b == c || a == c) {
            return;
        }
        glm::vec3 pa = mesh.positions[a];
        // even a sliver is kept: dropping it would open its edges
        glm::vec3 normal = glm::cross(mesh.positions[b] - pa, mesh.positions[c] - pa);
        glm::vec3 centre = (pa + mesh.positions[b] + mesh.positions[c]) / 3.0f;
        // The field grows outwards, so a triangle whose normal opposes the gradient is turned
        // over. Loops can therefore be traced in either direction.
        if (glm::dot(normal, Gradient(centre, cell * 0.1f)) < 0.0f) {
            std::swap(b, c);
        }
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    };
    for (int k = 0; k + 1 < n.z; ++k) {
        for (int j = 0; j + 1 < n.y; ++j) {
            for (int i = 0; i + 1 < n.x; ++i) {
                size_t corner[8];
                glm::vec3 position[8];
                float value[8];
                bool anyIn = false;
                bool anyOut = false;
                for (int c = 0; c < 8; ++c) {
                    int ci = i + (c & 1);
                    int cj = j + ((c >> 1) & 1);
                    int ck = k + ((c >> 2) & 1);
                    corner[c] = index(ci, cj, ck);
                    position[c] = point(ci, cj, ck);
                    value[c] = field[corner[c]];
                    (value[c] < 0.0f ? anyIn : anyOut) = true;
                }
                // Without a change of sign the surface does not pass between the corners. A value
                // of exactly zero counts as outside, here and in the face tests, and the two must
                // agree.
                if (!anyIn || !anyOut) {
                    continue;
                }
                // segments between crossed edges, face by face
                std::vector<std::pair<int, int>> segments;
                for (int f = 0; f < 6; ++f) {
                    const int* c = FACES[f];
                    const int* e = FACE_EDGES[f];
                    std::vector<int> crossed;
                    for (int q = 0; q < 4; ++q) {
                        // Going once round a face, the sign changes an even number of times, so
                        // there are 0, 2 or 4 crossings.
                        if ((value[c[q]] < 0.0f) != (value[c[(q + 1) % 4]] < 0.0f)) {
                            crossed.push_back(q);
                        }
                    }
                    if (crossed.size() == 2) {
                        segments.push_back({e[crossed[0]], e[crossed[1]]});
                    } else if (crossed.size() == 4) {
                        float middle =
                            0.25f * (value[c[0]] + value[c[1]] + value[c[2]] + value[c[3]]);
                        bool middleIn = middle < 0.0f;
                        // cut off the corners on the other side from the middle
                        for (int q = 0; q < 4; ++q) {
                            if ((value[c[q]] < 0.0f) != middleIn) {
                                // These are the two edges that meet at corner q; for q = 0 they
                                // are entries 3 and 0.
                                segments.push_back({e[(q + 3) % 4], e[q]});
                            }
                        }
                    }
                }
                // close the segments into loops and fan them
                std::vector<bool> used(segments.size(), false);
                // A crossed edge lies on two faces of the cube and so ends two segments, which
                // lets each chain return to its start. One cube can hold several loops, for
                // instance when only two opposite corners are inside.
                for (size_t first = 0; first < segments.size(); ++first) {
                    if (used[first]) {
                        continue;
                    }
                    used[first] = true;
                    std::vector<int> loop = {segments[first].first};
                    int at = segments[first].second;
                    while (at != loop.front()) {
                        loop.push_back(at);
                        bool found = false;
                        for (size_t s = 0; s < segments.size() && !found; ++s) {
                            if (used[s]) {
                                continue;
                            }
                            if (segments[s].first == at) {
                                at = segments[s].second;
                                found = used[s] = true;
                            } else if (segments[s].second == at) {
                                at = segments[s].first;
                                found = used[s] = true;
                            }
                        }
                        if (!found) {
                            break;
                        }
                    }
                    std::vector<uint32_t> ids;
                    for (int e : loop) {
                        int a = EDGES[e][0];
                        int b = EDGES[e][1];
                        ids.push_back(vertexOn(corner[a], corner[b], position[a], position[b]));
                    }
                    // A loop of n vertices gives n - 2 triangles around its first vertex: five
                    // give (0,1,2), (0,2,3) and (0,3,4).
                    for (size_t t = 1; t + 1 < ids.size(); ++t) {
                        emit(ids[0], ids[t], ids[t + 1]);
                    }
                }
            }
        }
    }

    // Must run while the mesh holds only positions and indices, since it renumbers the vertices
    // without touching any other stream. It also saves weighing and painting for the final mesh
    // the vertices that drop out.
    SimplifySurface(mesh, cell, paint);

    // normals, weights and paint of the body
    const size_t bodyVertices = mesh.positions.size();
    mesh.normals.resize(bodyVertices);
    mesh.colours.resize(bodyVertices);
    mesh.bones.resize(bodyVertices);
    mesh.weights.resize(bodyVertices);
    for (size_t v = 0; v < bodyVertices; ++v) {
        glm::vec3 p = mesh.positions[v];
        // Normals come from the field and not from the triangles, so shading stays smooth where
        // the mesh has been thinned.
        mesh.normals[v] = Gradient(p, cell * 0.25f);
        Surface surface;
        Weigh(p, mesh.bones[v], mesh.weights[v], surface);
        mesh.colours[v] = glm::vec4(paint(p, mesh.normals[v], surface), 1.0f);
    }

    // the details, each on its bone alone
    for (const Detail& d : _details) {
        uint32_t base = static_cast<uint32_t>(mesh.positions.size());
        for (size_t v = 0; v < d.positions.size(); ++v) {
            mesh.positions.push_back(d.positions[v]);
            mesh.normals.push_back(d.normals[v]);
            mesh.colours.push_back(
                d.colours.empty() ? glm::vec4(paint(d.positions[v], d.normals[v], d.surface), 1.0f)
                                  : d.colours[v]);
            // The unused slots name bone 0 but carry no weight, so they do not move the vertex.
            mesh.bones.push_back({d.bone, 0, 0, 0});
            mesh.weights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
        }
        for (uint32_t i : d.indices) {
            mesh.indices.push_back(base + i);
        }
    }
    OrderForDrawing(mesh);
    return mesh;
}

// Reduces the traced surface towards _targetTriangles, where zero turns this off. It may end above
// the target, because creases are kept whole and _maxSimplifyError limits the rest.
void SkinnedBody::SimplifySurface(SkinnedMesh& mesh, float cell, const Painter& paint) const {
    if (_targetTriangles == 0 || mesh.indices.size() / 3 <= _targetTriangles) {
        return;
    }
    // Edges collapse where the surface is flat and stay where it bends, so the silhouette keeps
    // its curves (the error is relative to the body's extent). The simplifier weighs only shape:
    // each vertex is shown to it lifted off the surface by the brightness it will be painted, so
    // an edge of the pattern (stripes, spots, the sail's ribs) looks like a step that must stay,
    // while a patch of one colour stays flat and thins out.
    const size_t vertexCount = mesh.positions.size();
    std::vector<glm::vec3> lifted(vertexCount);
    std::vector<glm::vec3> normals(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v) {
        glm::vec3 p = mesh.positions[v];
        std::array<int, 4> bones;
        glm::vec4 weights;
        Surface surface;
        Weigh(p, bones, weights, surface);
        normals[v] = glm::normalize(Gradient(p, cell * 0.25f));
        // The three factors add up to 1, so between black and pure white the lift differs by
        // exactly _colourLift. The lifted points only steer the simplifier; the mesh keeps its own
        // positions.
        float brightness = glm::dot(paint(p, normals[v], surface), glm::vec3(0.30f, 0.59f, 0.11f));
        lifted[v] = p + normals[v] * brightness * _colourLift;
    }
    // Where the surface bends sharply within one traced triangle (lips, toes, the tail's tip),
    // the triangles around stay as traced; the rest is simplified with its edge against them
    // locked, so no crack opens and no long edge cuts across a crease.
    constexpr float BENT = 0.94f;  // cos 20 degrees between a face and its corners' normals
    std::vector<bool> bent(vertexCount, false);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const uint32_t* tri = &mesh.indices[t];
        glm::vec3 face = glm::cross(mesh.positions[tri[1]] - mesh.positions[tri[0]],
                                    mesh.positions[tri[2]] - mesh.positions[tri[0]]);
        float area = glm::length(face);
        // A triangle without area has no direction to compare, and dividing by its area would give
        // NaN.
        if (area <= 0.0f) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            if (glm::dot(face / area, normals[tri[k]]) < BENT) {
                // Marking all three corners also pulls every neighbouring triangle that touches
                // one of them into the creases.
                bent[tri[0]] = bent[tri[1]] = bent[tri[2]] = true;
                break;
            }
        }
    }
    std::vector<uint32_t> creases;
    std::vector<uint32_t> open;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const uint32_t* tri = &mesh.indices[t];
        auto& to = bent[tri[0]] || bent[tri[1]] || bent[tri[2]] ? creases : open;
        to.insert(to.end(), tri, tri + 3);
    }
    // Counted in indices, three per triangle. For a target of 10000 triangles and 12000 crease
    // indices, 18000 are left for the open part. The comparison comes first because the unsigned
    // subtraction would wrap round.
    const size_t target =
        _targetTriangles * 3 > creases.size() ? _targetTriangles * 3 - creases.size() : 0;
    std::vector<uint32_t> kept(open.size());
    float error = 0.0f;
    // The output buffer is as large as the input, as the library requires, and is then cut to the
    // returned index count. The indices still refer to the original vertices, so the creases can
    // be appended as they are.
    kept.resize(meshopt_simplify(kept.data(), open.data(), open.size(), &lifted[0].x, vertexCount,
                                 sizeof(glm::vec3), target, _maxSimplifyError,
                                 meshopt_SimplifyLockBorder, &error));
    kept.insert(kept.end(), creases.begin(), creases.end());
    // Only positions exist yet: the vertices left unused drop out.
    std::vector<uint32_t> remap(vertexCount);
    const size_t count =
        meshopt_optimizeVertexFetchRemap(remap.data(), kept.data(), kept.size(), vertexCount);
    // Copies the unlifted positions, sized to the vertices still in use; positions and indices
    // must go through the same remap.
    std::vector<glm::vec3> positions(count);
    meshopt_remapVertexBuffer(positions.data(), mesh.positions.data(), vertexCount,
                              sizeof(glm::vec3), remap.data());
    meshopt_remapIndexBuffer(kept.data(), kept.data(), kept.size(), remap.data());
    mesh.positions = std::move(positions);
    mesh.indices = std::move(kept);
}

// Expects every stream to be as long as positions, because one remap is applied to all of them.
void SkinnedBody::OrderForDrawing(SkinnedMesh& mesh) {
    // Triangles in an order that reuses recently transformed vertices, then vertices in the
    // order the triangles first use them.
    meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(),
                                mesh.positions.size());
    std::vector<uint32_t> remap(mesh.positions.size());
    // Has to follow the triangle reordering, because the vertex order is taken from the first use
    // in the final index order.
    const size_t count = meshopt_optimizeVertexFetchRemap(
        remap.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.size());
    auto reorder = [&](auto& stream) {
        using Element = typename std::decay_t<decltype(stream)>::value_type;
        std::decay_t<decltype(stream)> ordered(count);
        meshopt_remapVertexBuffer(ordered.data(), stream.data(), stream.size(), sizeof(Element),
                                  remap.data());
        stream = std::move(ordered);
    };
    reorder(mesh.positions);
    reorder(mesh.normals);
    reorder(mesh.colours);
    reorder(mesh.bones);
    reorder(mesh.weights);
    // The indices change only now, after the remap was computed from their old values; from here
    // on they match the reordered streams.
    meshopt_remapIndexBuffer(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(),
                             remap.data());
}

}  // namespace dinoassets
