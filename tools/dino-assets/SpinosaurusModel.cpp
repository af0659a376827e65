#include "SpinosaurusModel.h"

#include <algorithm>
#include <cmath>

#include "LoftShapes.h"

namespace dinoassets {

namespace {

// Natural size is a 16 m animal; the model is scaled to 1 unit long at the end.
constexpr float HIP_HEIGHT = 2.55f;

struct Palette {
    int body, dark, belly, sail, sailStripe, eye, pupil, tooth, claw, mouth;
};

void BuildLeg(ModelBuilder& m, const Palette& c, int hips, float side) {
    const char* s = side > 0 ? "L" : "R";
    Paint skin{c.body, c.belly, -0.5f};
    int thigh = m.AddPart(std::string("Thigh") + s, hips, {side * 0.56f, -0.15f, 0.1f});
    m.Mesh(thigh).AddLoft({{{0, 0.3f, -0.12f}, 0.3f, 0.5f},
                           {{0, -0.3f, 0.1f}, 0.33f, 0.45f},
                           {{0, -1.0f, 0.32f}, 0.2f, 0.22f}},
                          8, skin);
    int shin = m.AddPart(std::string("Shin") + s, thigh, {0, -1.0f, 0.32f});
    m.Mesh(shin).AddLoft({{{0, 0, 0}, 0.19f, 0.2f}, {{0, -0.85f, -0.32f}, 0.12f, 0.13f}}, 8, skin);
    // Ankle 0.45 above the ground; broad flat toes for soft river banks.
    int foot = m.AddPart(std::string("Foot") + s, shin, {0, -0.85f, -0.32f});
    MeshBuilder& f = m.Mesh(foot);
    f.AddLoft({{{0, 0, 0}, 0.13f, 0.13f}, {{0, -0.3f, 0.16f}, 0.15f, 0.11f}}, 6, skin);
    for (int toe = -1; toe <= 1; ++toe) {
        float splay = 0.18f * toe;
        glm::vec3 root(0.0f, -0.36f, 0.16f);
        glm::vec3 tip(splay * 1.9f, -0.37f, toe == 0 ? 0.78f : 0.64f);
        f.AddLoft({{root, 0.1f, 0.09f}, {tip, 0.07f, 0.08f}}, 6, skin);
        f.AddSpike(tip + glm::vec3(0, -0.02f, 0.02f), tip + glm::vec3(splay * 0.3f, -0.06f, 0.17f),
                   0.05f, 4, c.claw);
    }
}

void BuildArm(ModelBuilder& m, const Palette& c, int spine, float side) {
    const char* s = side > 0 ? "L" : "R";
    Paint skin{c.body, c.belly, -0.6f};
    int arm = m.AddPart(std::string("Arm") + s, spine, {side * 0.46f, -0.3f, 2.85f});
    m.Mesh(arm).AddLoft({{{0, 0, 0}, 0.17f, 0.17f}, {{side * 0.08f, -0.6f, 0.18f}, 0.12f, 0.12f}},
                        6, skin);
    int forearm = m.AddPart(std::string("Forearm") + s, arm, {side * 0.08f, -0.6f, 0.18f});
    MeshBuilder& f = m.Mesh(forearm);
    f.AddLoft({{{0, 0, 0}, 0.11f, 0.11f}, {{0, -0.32f, 0.42f}, 0.09f, 0.08f}}, 6, skin);
    // three fingers, the thumb claw biggest
    for (int finger = -1; finger <= 1; ++finger) {
        glm::vec3 base(finger * 0.05f, -0.34f, 0.44f);
        float length = finger == -static_cast<int>(side) ? 0.26f : 0.16f;
        f.AddSpike(base, base + glm::vec3(finger * 0.03f, -0.12f, length), 0.045f, 4, c.claw);
    }
}

}  // namespace

ModelBuilder SpinosaurusModel::Build() {
    ModelBuilder m(ROOT);
    Palette c{};
    c.body = m.AddMaterial("SpinosaurusSkin", {0.24f, 0.53f, 0.31f});
    c.dark = m.AddMaterial("SpinosaurusStripe", {0.15f, 0.37f, 0.22f});
    c.belly = m.AddMaterial("SpinosaurusBelly", {0.83f, 0.84f, 0.58f});
    c.sail = m.AddMaterial("SpinosaurusSail", {0.94f, 0.4f, 0.15f});
    c.sailStripe = m.AddMaterial("SpinosaurusSailStripe", {0.8f, 0.22f, 0.1f});
    c.eye = m.AddMaterial("SpinosaurusEye", {0.98f, 0.82f, 0.25f}, 0.4f);
    c.pupil = m.AddMaterial("SpinosaurusPupil", {0.06f, 0.05f, 0.04f}, 0.3f);
    c.tooth = m.AddMaterial("SpinosaurusTooth", {0.97f, 0.95f, 0.87f}, 0.5f);
    c.claw = m.AddMaterial("SpinosaurusClaw", {0.22f, 0.2f, 0.16f}, 0.6f);
    c.mouth = m.AddMaterial("SpinosaurusMouth", {0.74f, 0.28f, 0.26f}, 0.7f);
    Paint skin{c.body, c.belly, -0.45f};

    // [SECTION] body
    int hips = m.AddPart("Hips", 0, {0, HIP_HEIGHT, 0});
    m.Mesh(hips).AddLoft({{{0, 0.12f, -0.95f}, 0.55f, 0.6f},
                          {{0, 0.02f, -0.2f}, 0.7f, 0.8f},
                          {{0, -0.05f, 0.5f}, 0.72f, 0.85f}},
                         8, skin);
    int spine = m.AddPart("Spine", hips, {0, 0, 0.4f});
    const std::vector<Ring> torso = {{{0, -0.05f, 0}, 0.72f, 0.85f},
                                     {{0, -0.1f, 1.0f}, 0.74f, 0.9f},
                                     {{0, 0.0f, 2.0f}, 0.66f, 0.8f},
                                     {{0, 0.12f, 2.9f}, 0.52f, 0.62f},
                                     {{0, 0.22f, 3.45f}, 0.42f, 0.5f}};
    m.Mesh(spine).AddLoft(torso, 8, skin);

    // [SECTION] sail: a tall arc of spines from the tail's root to the shoulders, its top edge
    // notched at every spine, striped
    int sail = m.AddPart("Sail", spine, {0, 0.55f, 0});
    std::vector<FinColumn> columns;
    const float z0 = -2.2f;
    const float z1 = 3.3f;
    const int spines = 13;
    for (int i = 0; i <= 2 * spines; ++i) {
        float u = static_cast<float>(i) / (2 * spines);
        float z = z0 + (z1 - z0) * u;
        // rounded profile peaking a little behind the middle of the back
        float arch =
            std::pow(std::max(0.0f, std::sin(3.14159265f * u)), 0.75f) * (1.0f - 0.25f * u);
        float height = 0.25f + 3.0f * arch;
        float notch = (i % 2 == 0) ? 0.1f : -0.1f;
        float bottom = -0.35f;
        columns.push_back({z, bottom, height + notch * arch, 0.09f});
    }
    m.Mesh(sail).AddFin(columns, c.sail, c.sailStripe);

    // [SECTION] neck and head
    int neck = m.AddPart("Neck", spine, {0, 0.28f, 3.35f});
    m.Mesh(neck).AddLoft({{{0, 0, 0}, 0.45f, 0.52f},
                          {{0, 0.3f, 0.8f}, 0.38f, 0.45f},
                          {{0, 0.48f, 1.6f}, 0.33f, 0.39f}},
                         8, skin);

    int head = m.AddPart("Head", neck, {0, 0.48f, 1.6f});
    MeshBuilder& h = m.Mesh(head);
    const std::vector<Ring> skull = {
        {{0, 0.1f, -0.25f}, 0.33f, 0.37f},  {{0, 0.12f, 0.3f}, 0.34f, 0.37f},
        {{0, 0.0f, 0.95f}, 0.2f, 0.21f},    {{0, -0.04f, 1.65f}, 0.14f, 0.15f},
        {{0, -0.02f, 2.05f}, 0.19f, 0.17f}, {{0, -0.04f, 2.35f}, 0.1f, 0.1f}};
    h.AddLoft(skull, 8, Paint{c.body, c.mouth, -0.75f});
    constexpr float HEAD_SCALE = 1.12f;
    h.AddSpike({0, 0.44f, 0.55f}, {0, 0.6f, 0.35f}, 0.1f, 4, c.dark);  // crest between the eyes
    for (float side : {-1.0f, 1.0f}) {
        Ring at = LoftShapes::RingAtZ(skull, 0.28f);
        float faceX = at.halfWidth * 0.924f;
        h.AddBox({side * (faceX + 0.005f), 0.2f, 0.28f}, {0.03f, 0.09f, 0.1f}, c.eye);
        h.AddBox({side * (faceX + 0.028f), 0.2f, 0.29f}, {0.02f, 0.07f, 0.035f}, c.pupil);
        h.AddBox({side * 0.24f, 0.47f, 0.26f}, {0.08f, 0.05f, 0.16f}, c.dark);
        h.AddBox({side * 0.07f, 0.2f, 1.0f}, {0.04f, 0.03f, 0.06f}, c.pupil);  // nostril
        LoftShapes::TeethRow(h, skull, 10, 0.7f, 2.22f, side, 0.55f, 0.85f, -1.0f, 0.12f, 0.035f,
                             c.tooth);
    }

    int jaw = m.AddPart("Jaw", head, glm::vec3(0, -0.22f, -0.1f) * HEAD_SCALE);
    MeshBuilder& j = m.Mesh(jaw);
    const std::vector<Ring> jawRings = {{{0, -0.1f, 0}, 0.29f, 0.17f},
                                        {{0, -0.12f, 0.85f}, 0.18f, 0.12f},
                                        {{0, -0.1f, 1.7f}, 0.13f, 0.09f},
                                        {{0, -0.08f, 2.2f}, 0.15f, 0.09f},
                                        {{0, -0.07f, 2.42f}, 0.09f, 0.06f}};
    j.AddLoft(jawRings, 8, Paint{c.body, c.belly, -0.45f, c.mouth, 0.75f});
    for (float side : {-1.0f, 1.0f}) {
        LoftShapes::TeethRow(j, jawRings, 9, 0.8f, 2.3f, side, 0.5f, -0.85f, 1.0f, 0.1f, 0.03f,
                             c.tooth);
    }
    h.Scale(HEAD_SCALE);
    j.Scale(HEAD_SCALE);

    // [SECTION] arms and legs
    BuildArm(m, c, spine, 1.0f);
    BuildArm(m, c, spine, -1.0f);
    BuildLeg(m, c, hips, 1.0f);
    BuildLeg(m, c, hips, -1.0f);

    // [SECTION] tail: five segments, the last three with a paddle fin above and below
    const float radius[TAIL_SEGMENTS + 1] = {0.55f, 0.45f, 0.36f, 0.27f, 0.17f, 0.0f};
    const glm::vec3 step[TAIL_SEGMENTS] = {{0, -0.08f, -1.6f},
                                           {0, -0.05f, -1.6f},
                                           {0, 0.0f, -1.6f},
                                           {0, 0.04f, -1.6f},
                                           {0, 0.06f, -1.8f}};
    int parent = m.AddPart("Tail1", hips, {0, 0.1f, -0.9f});
    for (int i = 0; i < TAIL_SEGMENTS; ++i) {
        if (i > 0) {
            parent = m.AddPart("Tail" + std::to_string(i + 1), parent, step[i - 1]);
        }
        MeshBuilder& t = m.Mesh(parent);
        t.AddLoft({{{0, 0, 0}, radius[i], radius[i] * 1.05f},
                   {step[i], radius[i + 1], radius[i + 1] * 1.05f}},
                  8, skin);
        if (i >= 2) {
            // g runs from the fin's start on Tail3 to the tail's tip
            std::vector<FinColumn> upper;
            std::vector<FinColumn> lower;
            for (int k = 4; k >= 0; --k) {
                float u = k / 4.0f;
                float g = (static_cast<float>(i - 2) + u) / (TAIL_SEGMENTS - 2);
                glm::vec3 p = step[i] * u;
                float r = glm::mix(radius[i], radius[i + 1], u);
                float shape =
                    std::pow(std::max(0.0f, std::sin(3.14159265f * (0.08f + 0.9f * g))), 0.6f);
                upper.push_back({p.z, p.y + r * 0.4f, p.y + r * 0.4f + 0.42f * shape, 0.05f});
                lower.push_back({p.z, p.y - r * 0.4f - 0.22f * shape, p.y - r * 0.4f, 0.05f});
            }
            t.AddFin(upper, c.dark, -1);
            t.AddFin(lower, c.dark, -1);
        }
    }

    m.Normalize(1.0f, {"FootL", "FootR"});
    return m;
}

}  // namespace dinoassets
