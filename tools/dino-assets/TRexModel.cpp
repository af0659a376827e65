#include "TRexModel.h"

#include <cmath>
#include <vector>

namespace dinoassets {

namespace {

// Natural size is an 11.5 m animal; the model is scaled to 1 unit long at the end. Every place
// below is in the model's frame at that size: +y up, the snout towards +z, +x the animal's left.
// The smooth body is traced finely, then simplified to about BODY_TRIANGLES (what a phone draws
// fast, twice a frame), moving by at most MAX_SURFACE_ERROR of the body's size; an edge of the
// pattern weighs as a step of COLOUR_LIFT per unit of brightness, so it stays crisp.
constexpr size_t BODY_TRIANGLES = 16000;
constexpr float MAX_SURFACE_ERROR = 0.002f;
constexpr float COLOUR_LIFT = 0.1f;
constexpr float CELL = 0.065f;

const glm::vec3 SKIN(0.76f, 0.44f, 0.2f);
const glm::vec3 STRIPE(0.5f, 0.27f, 0.12f);
const glm::vec3 BELLY(0.95f, 0.84f, 0.6f);
const glm::vec3 MOUTH(0.82f, 0.38f, 0.38f);
const glm::vec3 THROAT(0.28f, 0.07f, 0.09f);
const glm::vec3 TONGUE(0.9f, 0.45f, 0.5f);
const glm::vec3 TOOTH(0.98f, 0.96f, 0.88f);
const glm::vec3 CLAW(0.32f, 0.25f, 0.2f);
const glm::vec3 IRIS(0.98f, 0.7f, 0.16f);

// The head is drawn larger than life about where it meets the neck: it is what a child knows a
// Tyrannosaurus by. It is carried low, in line with the back (the animal stands level, and the
// app frames models about 0.4 of their length high).
constexpr float HEAD_SCALE = 1.15f;
const glm::vec3 HEAD_PIVOT(0.0f, 4.0f, 3.3f);
const glm::vec3 HEAD_DROP(0.0f, -0.75f, 0.0f);
// Where the jaws meet (the middle of the mouth's slot), in the head's own frame.
constexpr float MOUTH_LINE_Y = 3.8f;

glm::vec3 Head(glm::vec3 p) {
    return HEAD_PIVOT + HEAD_DROP + (p - HEAD_PIVOT) * HEAD_SCALE;
}

std::vector<Ring> HeadRings(std::vector<Ring> rings) {
    for (Ring& r : rings) {
        r.centre = Head(r.centre);
        r.halfWidth *= HEAD_SCALE;
        r.halfHeight *= HEAD_SCALE;
    }
    return rings;
}

// Inside the mouth (in the head's own frame, before its enlargement): pink gums along the edges
// of both jaws, a tongue on the floor of the lower jaw, and a dark throat behind and between, so
// an open mouth reads as a mouth, not as a pink fan.
glm::vec3 MouthPaint(glm::vec3 p, glm::vec3 n) {
    const glm::vec3 q = HEAD_PIVOT + (p - HEAD_PIVOT - HEAD_DROP) / HEAD_SCALE;
    const float halfWidth = glm::mix(0.7f, 0.48f, std::clamp((q.z - 4.0f) / 1.3f, 0.0f, 1.0f));
    const float side = std::abs(q.x) / halfWidth;
    const float tongueX = q.x / (0.42f * halfWidth), tongueZ = (q.z - 4.62f) / 0.62f;
    if (q.y < MOUTH_LINE_Y && n.y > 0.3f && tongueX * tongueX + tongueZ * tongueZ < 1.0f) {
        return TONGUE;
    }
    // Gums face the other jaw; skin stretched between the jaws at the sides is the dark inside of
    // the cheeks.
    const float gum = SmoothStep(0.5f, 0.78f, side) * SmoothStep(3.95f, 4.35f, q.z) *
                      SmoothStep(0.35f, 0.7f, std::abs(n.y));
    return glm::mix(THROAT, MOUTH, gum);
}

glm::vec3 Paint(glm::vec3 p, glm::vec3 n, Surface surface) {
    switch (surface) {
        case Surface::Mouth:
            return MouthPaint(p, n);
        case Surface::Tooth:
            return TOOTH;
        case Surface::Claw:
            return CLAW;
        default:
            break;
    }
    // nostrils
    for (float side : {-1.0f, 1.0f}) {
        if (glm::distance(p, Head({side * 0.24f, 4.4f, 5.28f})) < 0.08f * HEAD_SCALE) {
            return STRIPE * 0.6f;
        }
    }
    glm::vec3 c = SKIN;
    // stripes across the back and the tail, fading down the flanks, none on the face
    float top = SmoothStep(0.1f, 0.55f, n.y);
    float band = 0.5f + 0.5f * std::sin(p.z * 6.2831853f / 1.05f + 0.6f);
    float stripe = SmoothStep(0.62f, 0.78f, band) * top * (1.0f - SmoothStep(2.6f, 3.1f, p.z));
    c = glm::mix(c, STRIPE, stripe);
    // the belly, the throat and the underside of the tail and jaw
    float below = SmoothStep(-0.05f, -0.5f, n.y);
    c = glm::mix(c, BELLY, below);
    return c;
}

void BuildLeg(ModelBuilder& m, int hips, float side) {
    const char* s = side > 0 ? "L" : "R";
    SkinnedBody& b = m.Body();
    const float x = side * 0.64f;
    glm::vec3 hip(x, 3.15f, 0.15f);
    glm::vec3 knee(x, 1.85f, 0.6f);
    glm::vec3 ankle(x, 0.66f, 0.1f);
    int thigh = m.AddJoint(std::string("Thigh") + s, hips, hip);
    int shin = m.AddJoint(std::string("Shin") + s, thigh, knee);
    int foot = m.AddJoint(std::string("Foot") + s, shin, ankle);
    // heavy drumstick thigh
    b.AddBlob(thigh, {side * 0.72f, 2.68f, 0.24f}, {0.52f, 1.0f, 0.86f}, 0.45f);
    b.AddLoft(thigh, {{hip, 0.5f, 0.6f}, {knee, 0.3f, 0.32f}}, 0.35f);
    b.AddLoft(shin, {{knee, 0.32f, 0.33f}, {ankle, 0.2f, 0.2f}}, 0.25f);
    glm::vec3 ball(x, 0.17f, 0.38f);
    b.AddLoft(foot, {{ankle, 0.17f, 0.17f}, {ball, 0.17f, 0.15f}}, 0.2f);
    for (int toe = -1; toe <= 1; ++toe) {
        float splay = 0.2f * toe;
        glm::vec3 tip(x + splay * 1.6f, 0.11f, toe == 0 ? 0.98f : 0.82f);
        b.AddLoft(foot, {{ball, 0.13f, 0.12f}, {tip, 0.1f, 0.09f}}, 0.12f);
        b.AddCone(foot, tip + glm::vec3(splay * 0.1f, -0.01f, -0.02f),
                  tip + glm::vec3(splay * 0.3f, -0.06f, 0.2f), 0.07f, Surface::Claw);
    }
}

void BuildArm(ModelBuilder& m, int spine, float side) {
    const char* s = side > 0 ? "L" : "R";
    SkinnedBody& b = m.Body();
    glm::vec3 shoulder(side * 0.58f, 2.78f, 2.35f);
    glm::vec3 elbow(side * 0.66f, 2.42f, 2.5f);
    glm::vec3 wrist(side * 0.66f, 2.36f, 2.84f);
    int arm = m.AddJoint(std::string("Arm") + s, spine, shoulder);
    int forearm = m.AddJoint(std::string("Forearm") + s, arm, elbow);
    b.AddLoft(arm, {{shoulder, 0.17f, 0.17f}, {elbow, 0.12f, 0.12f}}, 0.12f);
    b.AddLoft(forearm, {{elbow, 0.11f, 0.11f}, {wrist, 0.09f, 0.09f}}, 0.08f);
    // two fingers, each with a little claw
    for (float finger : {-1.0f, 1.0f}) {
        glm::vec3 base = wrist + glm::vec3(finger * 0.045f, -0.01f, 0.02f);
        glm::vec3 tip = base + glm::vec3(finger * 0.02f, -0.08f, 0.14f);
        b.AddLoft(forearm, {{base, 0.045f, 0.045f}, {tip, 0.035f, 0.035f}}, 0.03f);
        b.AddCone(forearm, tip - glm::vec3(0, 0, 0.01f), tip + glm::vec3(0, -0.06f, 0.06f), 0.032f,
                  Surface::Claw);
    }
}

}  // namespace

ModelBuilder TRexModel::Build() {
    ModelBuilder m(ROOT);
    SkinnedBody& b = m.Body();

    // [SECTION] body
    int hips = m.AddJoint("Hips", 0, {0, 3.3f, 0});
    int spine = m.AddJoint("Spine", hips, {0, 3.3f, 0.4f});
    b.AddBlob(hips, {0, 3.32f, -0.25f}, {0.88f, 0.98f, 1.35f}, 0.5f);
    b.AddLoft(spine,
              {{{0, 3.25f, 0.4f}, 0.92f, 1.02f},
               {{0, 3.05f, 1.35f}, 0.96f, 1.12f},
               {{0, 3.32f, 2.25f}, 0.78f, 0.9f}},
              0.5f);

    // [SECTION] neck and head: a deep boxy skull, the mouth a slot from the corner forward
    int neck = m.AddJoint("Neck", spine, {0, 3.5f, 2.75f});
    int head = m.AddJoint("Head", neck, Head({0, 4.15f, 3.5f}));
    int jaw = m.AddJoint("Jaw", head, Head({0, 3.72f, 3.62f}));
    b.AddLoft(neck, {{{0, 3.48f, 2.45f}, 0.8f, 0.92f}, {{0, 3.45f, 3.3f}, 0.78f, 0.88f}}, 0.45f);
    b.AddBlob(head, Head({0, 4.42f, 3.86f}), glm::vec3(0.76f, 0.8f, 0.86f) * HEAD_SCALE, 0.3f);
    b.AddLoft(head,
              HeadRings({{{0, 4.36f, 4.0f}, 0.72f, 0.7f},
                         {{0, 4.2f, 4.82f}, 0.6f, 0.54f},
                         {{0, 4.08f, 5.3f}, 0.48f, 0.42f}}),
              0.3f);
    b.AddLoft(jaw,
              HeadRings({{{0, 3.54f, 3.7f}, 0.62f, 0.42f},
                         {{0, 3.54f, 4.6f}, 0.5f, 0.3f},
                         {{0, 3.64f, 5.15f}, 0.36f, 0.2f}}),
              0.25f);
    b.Carve(Head({0, 3.8f, 3.82f}), Head({0, 3.84f, 6.0f}), 0.035f, 1.4f, 0.03f);
    b.Split(head, jaw, Head({0, 3.8f, 3.82f}), {0, 1, -0.02f}, Head({0, 3.8f, 3.84f}).z, 1.0f);
    for (float side : {-1.0f, 1.0f}) {
        // big round eyes under soft brows
        b.AddEye(head, Head({side * 0.62f, 4.62f, 4.08f}), 0.25f * HEAD_SCALE,
                 {side * 1.0f, 0.12f, 0.55f}, IRIS);
        b.AddBlob(head, Head({side * 0.52f, 4.9f, 4.02f}),
                  glm::vec3(0.24f, 0.12f, 0.34f) * HEAD_SCALE, 0.15f);
        // short friendly teeth along the upper lip, over the wider-set lower jaw, and a row on
        // the lower jaw inside them, so a roar shows teeth on both jaws
        for (int t = 0; t < 6; ++t) {
            float z = 4.15f + 0.2f * static_cast<float>(t);
            float halfWidth = glm::mix(0.7f, 0.48f, (z - 4.0f) / (5.3f - 4.0f));
            glm::vec3 base = Head({side * halfWidth * 0.84f, 3.86f, z});
            b.AddCone(head, base, base + glm::vec3(0, -0.17f, 0.015f) * HEAD_SCALE,
                      0.06f * HEAD_SCALE, Surface::Tooth);
        }
        for (int t = 0; t < 5; ++t) {
            float z = 4.25f + 0.19f * static_cast<float>(t);
            float halfWidth = glm::mix(0.7f, 0.48f, (z - 4.0f) / (5.3f - 4.0f));
            glm::vec3 base = Head({side * halfWidth * 0.68f, 3.74f, z});
            b.AddCone(jaw, base, base + glm::vec3(0, 0.14f, 0.01f) * HEAD_SCALE, 0.05f * HEAD_SCALE,
                      Surface::Tooth);
        }
    }

    // [SECTION] arms and legs
    BuildArm(m, spine, 1.0f);
    BuildArm(m, spine, -1.0f);
    BuildLeg(m, hips, 1.0f);
    BuildLeg(m, hips, -1.0f);

    // [SECTION] tail: thick at the base, tapering to a point, held level
    const Ring rings[TAIL_SEGMENTS + 1] = {{{0, 3.42f, -0.9f}, 0.8f, 0.88f},
                                           {{0, 3.42f, -2.2f}, 0.62f, 0.67f},
                                           {{0, 3.44f, -3.5f}, 0.44f, 0.46f},
                                           {{0, 3.5f, -4.8f}, 0.26f, 0.27f},
                                           {{0, 3.58f, -5.8f}, 0.05f, 0.05f}};
    int parent = hips;
    for (int i = 0; i < TAIL_SEGMENTS; ++i) {
        parent = m.AddJoint("Tail" + std::to_string(i + 1), parent, rings[i].centre);
        b.AddLoft(parent, {rings[i], rings[i + 1]}, 0.3f);
    }

    b.SetTriangleBudget(BODY_TRIANGLES, MAX_SURFACE_ERROR, COLOUR_LIFT);
    m.Finish(CELL, 1.0f, Paint, 1.0f, {"FootL", "FootR"});
    return m;
}

}  // namespace dinoassets
