#include "SpinosaurusModel.h"

#include <algorithm>
#include <cmath>

namespace dinoassets {

namespace {

// Natural size is a 16 m animal; the model is scaled to 1 unit long at the end. Shapes are given
// in their joint's frame (rest pose, no rotations) and placed in the model's frame by `At`.
constexpr float HIP_HEIGHT = 2.55f;
// Multiplies offsets in the head's and jaw's frames, the jaw joint's own offset included, so both
// grow about the Head joint and stay aligned. Sizes passed without it, such as the eye's radius or
// a tooth's length, are final as written.
constexpr float HEAD_SCALE = 1.12f;
// The smooth body is traced finely, then simplified to about BODY_TRIANGLES (what a phone draws
// fast, twice a frame), moving by at most MAX_SURFACE_ERROR of the body's size; an edge of the
// pattern weighs as a step of COLOUR_LIFT per unit of brightness, so it stays crisp.
constexpr size_t BODY_TRIANGLES = 20000;
constexpr float MAX_SURFACE_ERROR = 0.002f;
constexpr float COLOUR_LIFT = 0.1f;
constexpr float CELL = 0.075f;

const glm::vec3 SKIN(0.26f, 0.56f, 0.33f);
const glm::vec3 STRIPE(0.15f, 0.38f, 0.22f);
const glm::vec3 BELLY(0.86f, 0.87f, 0.6f);
const glm::vec3 SAIL(0.95f, 0.42f, 0.16f);
const glm::vec3 SAIL_STRIPE(0.8f, 0.22f, 0.1f);
const glm::vec3 MOUTH(0.8f, 0.36f, 0.34f);
const glm::vec3 THROAT(0.26f, 0.07f, 0.08f);
const glm::vec3 TONGUE(0.88f, 0.44f, 0.48f);
const glm::vec3 TOOTH(0.98f, 0.96f, 0.88f);
const glm::vec3 CLAW(0.25f, 0.22f, 0.18f);
const glm::vec3 IRIS(0.98f, 0.8f, 0.22f);

// Where the sail's spines stand and the nostrils are, for the paint.
struct Marks {
    float sailLow = 0.0f;
    float spineGap = 1.0f;
    float sailStart = 0.0f;
    glm::vec3 nostril{0.0f};
    glm::vec3 mouthCorner{0.0f};  // where the jaws meet at the back, and at the snout's tip
    glm::vec3 mouthFront{0.0f};
};

// Inside the mouth: pink gums along the edges of both jaws, a tongue on the floor of the lower
// jaw, a dark throat behind and between (not a pink fan when it opens).
glm::vec3 MouthPaint(const Marks& marks, glm::vec3 p, glm::vec3 n) {
    const float along = std::clamp(
        (p.z - marks.mouthCorner.z) / std::max(1e-3f, marks.mouthFront.z - marks.mouthCorner.z),
        0.0f, 1.0f);
    const float halfWidth = glm::mix(0.24f, 0.15f, std::min(1.0f, along * 1.6f)) * HEAD_SCALE;
    const float side = std::abs(p.x) / halfWidth;
    const float tongueX = p.x / (0.45f * halfWidth), tongueZ = (along - 0.38f) / 0.26f;
    if (p.y < marks.mouthCorner.y && n.y > 0.3f && tongueX * tongueX + tongueZ * tongueZ < 1.0f) {
        return TONGUE;
    }
    // Gums face the other jaw; the skin that stretches between the jaws at the sides (facing
    // sideways) is the dark inside of the cheeks.
    const float gum = SmoothStep(0.45f, 0.75f, side) * SmoothStep(0.04f, 0.16f, along) *
                      SmoothStep(0.35f, 0.7f, std::abs(n.y));
    return glm::mix(THROAT, MOUTH, gum);
}

glm::vec3 Paint(const Marks& marks, glm::vec3 p, glm::vec3 n, Surface surface) {
    switch (surface) {
        case Surface::Mouth:
            return MouthPaint(marks, p, n);
        case Surface::Tooth:
            return TOOTH;
        case Surface::Claw:
            return CLAW;
        case Surface::Sail: {
            // a darker stripe along every spine, the sail's root blending into the back
            float phase = (p.z - marks.sailStart) / marks.spineGap;
            float band = std::abs(phase - std::round(phase));
            glm::vec3 c = glm::mix(SAIL_STRIPE, SAIL, SmoothStep(0.08f, 0.2f, band));
            return glm::mix(SKIN, c, SmoothStep(marks.sailLow, marks.sailLow + 0.5f, p.y));
        }
        case Surface::Fin:
            return glm::mix(STRIPE, SKIN, 0.3f);
        default:
            break;
    }
    for (float side : {-1.0f, 1.0f}) {
        glm::vec3 nostril(side * marks.nostril.x, marks.nostril.y, marks.nostril.z);
        if (glm::distance(p, nostril) < 0.06f) {
            return STRIPE * 0.5f;
        }
    }
    glm::vec3 c = SKIN;
    // dappled dark spots along the back
    float top = SmoothStep(0.05f, 0.5f, n.y);
    float spots = std::sin(p.z * 4.1f) * std::sin(p.x * 9.0f + p.z * 1.3f + 1.0f);
    c = glm::mix(c, STRIPE, SmoothStep(0.35f, 0.55f, spots) * top);
    c = glm::mix(c, BELLY, SmoothStep(-0.05f, -0.5f, n.y));
    return c;
}

// Scales in the joint's frame before placing, so the shape grows about its joint and the joint
// stays put. `rings` is taken by value, so the caller's list is not changed.
std::vector<Ring> Placed(const ModelBuilder& m, int node, std::vector<Ring> rings,
                         float scale = 1.0f) {
    for (Ring& r : rings) {
        r.centre = m.At(node, r.centre * scale);
        r.halfWidth *= scale;
        r.halfHeight *= scale;
    }
    return rings;
}

// `side` is 1 for left (+x) and -1 for right. Each joint offset repeats the centre of the last
// ring of the loft above it, so the parts meet at the joint; change both together.
void BuildLeg(ModelBuilder& m, int hips, float side) {
    const char* s = side > 0 ? "L" : "R";
    SkinnedBody& b = m.Body();
    int thigh = m.AddPart(std::string("Thigh") + s, hips, {side * 0.56f, -0.15f, 0.1f});
    b.AddLoft(thigh,
              Placed(m, thigh,
                     {{{0, 0.3f, -0.12f}, 0.32f, 0.52f},
                      {{0, -0.3f, 0.1f}, 0.35f, 0.47f},
                      {{0, -1.0f, 0.32f}, 0.21f, 0.23f}}),
              0.35f);
    int shin = m.AddPart(std::string("Shin") + s, thigh, {0, -1.0f, 0.32f});
    b.AddLoft(shin,
              Placed(m, shin, {{{0, 0, 0}, 0.2f, 0.21f}, {{0, -0.85f, -0.32f}, 0.13f, 0.14f}}),
              0.22f);
    // Ankle 0.45 above the ground; broad flat toes for soft river banks.
    int foot = m.AddPart(std::string("Foot") + s, shin, {0, -0.85f, -0.32f});
    b.AddLoft(foot, Placed(m, foot, {{{0, 0, 0}, 0.13f, 0.13f}, {{0, -0.3f, 0.16f}, 0.15f, 0.11f}}),
              0.15f);
    for (int toe = -1; toe <= 1; ++toe) {
        float splay = 0.18f * toe;
        glm::vec3 root(0.0f, -0.36f, 0.16f);
        // The middle toe reaches further forward. At -0.37 with a half height of 0.08, the toe's
        // underside lies 0.45 below the ankle, which sets the sole.
        glm::vec3 tip(splay * 1.9f, -0.37f, toe == 0 ? 0.78f : 0.64f);
        b.AddLoft(foot, Placed(m, foot, {{root, 0.1f, 0.09f}, {tip, 0.075f, 0.08f}}), 0.1f);
        // The claw is a separate hard mesh, so its base starts slightly inside the toe's rounded
        // end to leave no gap.
        b.AddCone(foot, m.At(foot, tip + glm::vec3(0, -0.01f, -0.01f)),
                  m.At(foot, tip + glm::vec3(splay * 0.3f, -0.06f, 0.17f)), 0.06f, Surface::Claw);
    }
}

// As in BuildLeg, the forearm's joint offset must equal the centre of the upper arm's last ring.
void BuildArm(ModelBuilder& m, int spine, float side) {
    const char* s = side > 0 ? "L" : "R";
    SkinnedBody& b = m.Body();
    int arm = m.AddPart(std::string("Arm") + s, spine, {side * 0.46f, -0.3f, 2.85f});
    b.AddLoft(
        arm,
        Placed(m, arm, {{{0, 0, 0}, 0.18f, 0.18f}, {{side * 0.08f, -0.6f, 0.18f}, 0.13f, 0.13f}}),
        0.15f);
    int forearm = m.AddPart(std::string("Forearm") + s, arm, {side * 0.08f, -0.6f, 0.18f});
    b.AddLoft(forearm,
              Placed(m, forearm, {{{0, 0, 0}, 0.12f, 0.12f}, {{0, -0.32f, 0.42f}, 0.1f, 0.09f}}),
              0.1f);
    // three fingers, the thumb claw biggest
    for (int finger = -1; finger <= 1; ++finger) {
        glm::vec3 base(finger * 0.05f, -0.34f, 0.44f);
        // The long claw goes on the finger nearest the body's middle: finger -1 on the left arm,
        // +1 on the right. `side` must be exactly 1 or -1, since the cast drops fractions.
        float length = finger == -static_cast<int>(side) ? 0.26f : 0.16f;
        b.AddCone(forearm, m.At(forearm, base),
                  m.At(forearm, base + glm::vec3(finger * 0.03f, -0.12f, length)), 0.05f,
                  Surface::Claw);
    }
}

}  // namespace

ModelBuilder SpinosaurusModel::Build() {
    ModelBuilder m(ROOT);
    SkinnedBody& b = m.Body();
    Marks marks;

    // [SECTION] body
    int hips = m.AddPart("Hips", 0, {0, HIP_HEIGHT, 0});
    b.AddLoft(hips,
              Placed(m, hips,
                     {{{0, 0.12f, -0.95f}, 0.55f, 0.6f},
                      {{0, 0.02f, -0.2f}, 0.7f, 0.8f},
                      {{0, -0.05f, 0.5f}, 0.72f, 0.85f}}),
              0.45f);
    int spine = m.AddPart("Spine", hips, {0, 0, 0.4f});
    b.AddLoft(spine,
              Placed(m, spine,
                     {{{0, -0.05f, 0}, 0.72f, 0.85f},
                      {{0, -0.1f, 1.0f}, 0.74f, 0.9f},
                      {{0, 0.0f, 2.0f}, 0.66f, 0.8f},
                      {{0, 0.12f, 2.9f}, 0.52f, 0.62f},
                      {{0, 0.22f, 3.45f}, 0.42f, 0.5f}}),
              0.45f);

    // [SECTION] sail: a tall arc of spines from the tail's root to the shoulders, its top edge
    // gently scalloped between the spines, striped along every spine
    int sail = m.AddPart("Sail", spine, {0, 0.55f, 0});
    std::vector<FinColumn> columns;
    const float z0 = -2.2f;
    const float z1 = 3.3f;
    const int spines = 13;
    const int steps = 6 * spines;
    for (int i = 0; i <= steps; ++i) {
        float u = static_cast<float>(i) / steps;
        float z = z0 + (z1 - z0) * u;
        float arch =
            std::pow(std::max(0.0f, std::sin(3.14159265f * u)), 0.75f) * (1.0f - 0.25f * u);
        float height = 0.25f + 3.0f * arch;
        float scallop = 0.08f * std::cos(2.0f * 3.14159265f * u * spines) * arch;
        glm::vec3 at = m.At(sail, {0, 0, z});
        columns.push_back({at.z, at.y - 0.35f, at.y + height + scallop});
    }
    marks.sailLow = m.At(sail, {0, 0, 0}).y - 0.2f;
    marks.sailStart = m.At(sail, {0, 0, z0}).z;
    marks.spineGap = (z1 - z0) / spines;
    b.AddFin(sail, 0.0f, columns, 0.12f, 0.07f, 0.25f, Surface::Sail);

    // [SECTION] neck and head
    int neck = m.AddPart("Neck", spine, {0, 0.28f, 3.35f});
    b.AddLoft(neck,
              Placed(m, neck,
                     {{{0, 0, 0}, 0.45f, 0.52f},
                      {{0, 0.3f, 0.8f}, 0.38f, 0.45f},
                      {{0, 0.48f, 1.6f}, 0.33f, 0.39f}}),
              0.35f);

    int head = m.AddPart("Head", neck, {0, 0.48f, 1.6f});
    b.AddLoft(head,
              Placed(m, head,
                     {{{0, 0.1f, -0.25f}, 0.33f, 0.37f},
                      {{0, 0.12f, 0.3f}, 0.34f, 0.37f},
                      {{0, 0.02f, 0.95f}, 0.2f, 0.22f},
                      {{0, -0.0f, 1.65f}, 0.15f, 0.16f},
                      {{0, 0.0f, 2.05f}, 0.19f, 0.18f},
                      {{0, -0.02f, 2.35f}, 0.1f, 0.1f}},
                     HEAD_SCALE),
              0.2f);
    // the crest between the eyes
    b.AddBlob(head, m.At(head, glm::vec3(0, 0.42f, 0.5f) * HEAD_SCALE), {0.09f, 0.12f, 0.25f},
              0.12f);
    int jaw = m.AddPart("Jaw", head, glm::vec3(0, -0.22f, -0.1f) * HEAD_SCALE);
    b.AddLoft(jaw,
              Placed(m, jaw,
                     {{{0, -0.02f, 0}, 0.29f, 0.2f},
                      {{0, -0.06f, 0.85f}, 0.18f, 0.13f},
                      {{0, -0.06f, 1.7f}, 0.13f, 0.1f},
                      {{0, -0.05f, 2.2f}, 0.15f, 0.1f},
                      {{0, -0.04f, 2.42f}, 0.09f, 0.07f}},
                     HEAD_SCALE),
              0.15f);
    glm::vec3 corner = m.At(head, glm::vec3(0, -0.12f, 0.25f) * HEAD_SCALE);
    glm::vec3 front = m.At(head, glm::vec3(0, -0.12f, 2.7f) * HEAD_SCALE);
    b.Carve(corner, front, 0.05f, 0.8f, 0.02f);
    b.Split(head, jaw, corner, {0, 1, 0}, corner.z, 1.0f);
    marks.mouthCorner = corner;
    marks.mouthFront = front;
    marks.nostril = m.At(head, glm::vec3(0.07f, 0.17f, 1.05f) * HEAD_SCALE);
    for (float side : {-1.0f, 1.0f}) {
        b.AddEye(head, m.At(head, glm::vec3(side * 0.3f, 0.24f, 0.3f) * HEAD_SCALE), 0.15f,
                 {side * 1.0f, 0.15f, 0.45f}, IRIS);
        b.AddBlob(head, m.At(head, glm::vec3(side * 0.25f, 0.43f, 0.28f) * HEAD_SCALE),
                  {0.13f, 0.07f, 0.22f}, 0.1f);
        // a row of cone teeth along the long upper jaw
        for (int t = 0; t < 8; ++t) {
            float z = 0.75f + 0.2f * static_cast<float>(t);
            float halfWidth = z < 1.65f ? glm::mix(0.2f, 0.15f, (z - 0.95f) / 0.7f) : 0.17f;
            glm::vec3 base = m.At(head, glm::vec3(side * halfWidth * 0.8f, -0.09f, z) * HEAD_SCALE);
            b.AddCone(head, base, base + glm::vec3(0, -0.13f, 0.01f), 0.04f, Surface::Tooth);
        }
        // and a row on the lower jaw inside them, so a roar shows teeth on both jaws
        for (int t = 0; t < 7; ++t) {
            float z = 0.85f + 0.2f * static_cast<float>(t);
            float halfWidth = z < 1.65f ? glm::mix(0.2f, 0.15f, (z - 0.95f) / 0.7f) : 0.17f;
            glm::vec3 base =
                m.At(head, glm::vec3(side * halfWidth * 0.62f, -0.15f, z) * HEAD_SCALE);
            b.AddCone(jaw, base, base + glm::vec3(0, 0.11f, 0.01f), 0.035f, Surface::Tooth);
        }
    }

    // [SECTION] arms and legs
    BuildArm(m, spine, 1.0f);
    BuildArm(m, spine, -1.0f);
    BuildLeg(m, hips, 1.0f);
    BuildLeg(m, hips, -1.0f);

    // [SECTION] tail: five segments, the last three with a paddle fin above and below
    const float radius[TAIL_SEGMENTS + 1] = {0.55f, 0.45f, 0.36f, 0.27f, 0.17f, 0.02f};
    const glm::vec3 step[TAIL_SEGMENTS] = {{0, -0.08f, -1.6f},
                                           {0, -0.05f, -1.6f},
                                           {0, 0.0f, -1.6f},
                                           {0, 0.04f, -1.6f},
                                           {0, 0.06f, -1.8f}};
    int parent = m.AddPart("Tail1", hips, {0, 0.1f, -0.9f});
    std::vector<FinColumn> upper;
    std::vector<FinColumn> lower;
    int finBone = -1;
    for (int i = 0; i < TAIL_SEGMENTS; ++i) {
        if (i > 0) {
            parent = m.AddPart("Tail" + std::to_string(i + 1), parent, step[i - 1]);
        }
        b.AddLoft(parent,
                  Placed(m, parent,
                         {{{0, 0, 0}, radius[i], radius[i] * 1.05f},
                          {step[i], radius[i + 1], radius[i + 1] * 1.05f}}),
                  0.3f);
        if (i >= 2) {
            // one fin piece a segment, so each follows its own joint
            upper.clear();
            lower.clear();
            for (int k = 4; k >= 0; --k) {
                float u = k / 4.0f;
                float g = (static_cast<float>(i - 2) + u) / (TAIL_SEGMENTS - 2);
                glm::vec3 p = m.At(parent, step[i] * u);
                float r = glm::mix(radius[i], radius[i + 1], u);
                float shape =
                    std::pow(std::max(0.0f, std::sin(3.14159265f * (0.08f + 0.9f * g))), 0.6f);
                upper.push_back({p.z, p.y, p.y + r * 0.4f + 0.5f * shape});
                lower.push_back({p.z, p.y - r * 0.4f - 0.28f * shape, p.y});
            }
            finBone = parent;
            b.AddFin(finBone, 0.0f, upper, 0.08f, 0.06f, 0.15f, Surface::Fin);
            b.AddFin(finBone, 0.0f, lower, 0.08f, 0.06f, 0.15f, Surface::Fin);
        }
    }

    b.SetTriangleBudget(BODY_TRIANGLES, MAX_SURFACE_ERROR, COLOUR_LIFT);
    m.Finish(
        CELL, 0.5f,
        [&marks](glm::vec3 p, glm::vec3 n, Surface surface) { return Paint(marks, p, n, surface); },
        1.0f, {"FootL", "FootR"});
    return m;
}

}  // namespace dinoassets
