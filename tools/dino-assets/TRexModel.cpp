#include "TRexModel.h"

#include "LoftShapes.h"

namespace dinoassets {

namespace {

// Natural size is a 13 m animal; the model is scaled to 1 unit long at the end.
constexpr float HIP_HEIGHT = 3.3f;
// The head is drawn a little larger than life: it is what a child recognises first.
constexpr float HEAD_SCALE = 1.22f;

struct Palette {
    int body, dark, belly, eye, pupil, tooth, claw, mouth;
};

void BuildLeg(ModelBuilder& m, const Palette& c, int hips, float side) {
    const char* s = side > 0 ? "L" : "R";
    Paint skin{c.body, c.belly, -0.5f};
    int thigh = m.AddPart(std::string("Thigh") + s, hips, {side * 0.62f, -0.15f, 0.15f});
    m.Mesh(thigh).AddLoft({{{0, 0.4f, -0.15f}, 0.38f, 0.75f},
                           {{0, -0.35f, 0.12f}, 0.45f, 0.66f},
                           {{0, -1.3f, 0.4f}, 0.24f, 0.27f}},
                          8, skin);
    int shin = m.AddPart(std::string("Shin") + s, thigh, {0, -1.3f, 0.4f});
    m.Mesh(shin).AddLoft({{{0, 0, 0}, 0.23f, 0.25f},
                          {{0, -0.6f, -0.2f}, 0.19f, 0.2f},
                          {{0, -1.2f, -0.45f}, 0.14f, 0.15f}},
                         8, skin);
    // Ankle 0.65 above the ground: the metatarsus runs down-forward, three toes lie flat.
    int foot = m.AddPart(std::string("Foot") + s, shin, {0, -1.2f, -0.45f});
    MeshBuilder& f = m.Mesh(foot);
    f.AddLoft({{{0, 0, 0}, 0.14f, 0.14f}, {{0, -0.48f, 0.22f}, 0.15f, 0.12f}}, 6, skin);
    for (int toe = -1; toe <= 1; ++toe) {
        float splay = 0.17f * toe;
        glm::vec3 root(0.0f, -0.56f, 0.22f);
        glm::vec3 tip(splay * 1.8f, -0.57f, toe == 0 ? 0.95f : 0.8f);
        f.AddLoft({{root, 0.1f, 0.09f}, {tip, 0.065f, 0.08f}}, 6, skin);
        f.AddSpike(tip + glm::vec3(0, -0.02f, 0.02f), tip + glm::vec3(splay * 0.3f, -0.06f, 0.2f),
                   0.055f, 4, c.claw);
    }
    // the dew claw behind
    f.AddSpike({0, -0.45f, 0.1f}, {0, -0.55f, -0.22f}, 0.06f, 4, c.claw);
}

void BuildArm(ModelBuilder& m, const Palette& c, int spine, float side) {
    const char* s = side > 0 ? "L" : "R";
    Paint skin{c.body, c.belly, -0.6f};
    int arm = m.AddPart(std::string("Arm") + s, spine, {side * 0.5f, -0.25f, 2.3f});
    m.Mesh(arm).AddLoft({{{0, 0, 0}, 0.14f, 0.14f}, {{side * 0.06f, -0.38f, 0.12f}, 0.1f, 0.1f}}, 6,
                        skin);
    int forearm = m.AddPart(std::string("Forearm") + s, arm, {side * 0.06f, -0.38f, 0.12f});
    MeshBuilder& f = m.Mesh(forearm);
    f.AddLoft({{{0, 0, 0}, 0.09f, 0.09f}, {{0, -0.04f, 0.36f}, 0.075f, 0.07f}}, 6, skin);
    for (float finger : {-1.0f, 1.0f}) {
        glm::vec3 base(finger * 0.035f, -0.05f, 0.38f);
        f.AddSpike(base, base + glm::vec3(finger * 0.02f, -0.12f, 0.12f), 0.035f, 4, c.claw);
    }
}

}  // namespace

ModelBuilder TRexModel::Build() {
    ModelBuilder m(ROOT);
    Palette c{};
    c.body = m.AddMaterial("TRexSkin", {0.74f, 0.42f, 0.19f});
    c.dark = m.AddMaterial("TRexStripe", {0.52f, 0.28f, 0.13f});
    c.belly = m.AddMaterial("TRexBelly", {0.93f, 0.81f, 0.58f});
    c.eye = m.AddMaterial("TRexEye", {0.98f, 0.78f, 0.2f}, 0.4f);
    c.pupil = m.AddMaterial("TRexPupil", {0.07f, 0.05f, 0.04f}, 0.3f);
    c.tooth = m.AddMaterial("TRexTooth", {0.97f, 0.95f, 0.87f}, 0.5f);
    c.claw = m.AddMaterial("TRexClaw", {0.27f, 0.21f, 0.17f}, 0.6f);
    c.mouth = m.AddMaterial("TRexMouth", {0.72f, 0.24f, 0.24f}, 0.7f);
    Paint skin{c.body, c.belly, -0.45f};

    // [SECTION] body
    int hips = m.AddPart("Hips", 0, {0, HIP_HEIGHT, 0});
    m.Mesh(hips).AddLoft({{{0, 0.15f, -0.95f}, 0.62f, 0.62f},
                          {{0, 0.05f, -0.2f}, 0.8f, 0.86f},
                          {{0, -0.05f, 0.5f}, 0.84f, 0.96f}},
                         8, skin);
    int spine = m.AddPart("Spine", hips, {0, 0, 0.4f});
    m.Mesh(spine).AddLoft({{{0, -0.05f, 0}, 0.84f, 0.96f},
                           {{0, -0.12f, 0.9f}, 0.88f, 1.02f},
                           {{0, 0.02f, 1.8f}, 0.78f, 0.92f},
                           {{0, 0.25f, 2.5f}, 0.6f, 0.74f},
                           {{0, 0.45f, 2.9f}, 0.5f, 0.6f}},
                          8, skin);

    // [SECTION] neck and head
    int neck = m.AddPart("Neck", spine, {0, 0.45f, 2.8f});
    m.Mesh(neck).AddLoft({{{0, 0, 0}, 0.52f, 0.62f},
                          {{0, 0.25f, 0.55f}, 0.47f, 0.57f},
                          {{0, 0.45f, 1.0f}, 0.44f, 0.55f}},
                         8, skin);

    int head = m.AddPart("Head", neck, {0, 0.5f, 1.0f});
    MeshBuilder& h = m.Mesh(head);
    const std::vector<Ring> skull = {{{0, 0.12f, -0.3f}, 0.42f, 0.47f},
                                     {{0, 0.16f, 0.25f}, 0.47f, 0.52f},
                                     {{0, 0.08f, 0.85f}, 0.36f, 0.42f},
                                     {{0, 0.0f, 1.4f}, 0.28f, 0.33f},
                                     {{0, -0.04f, 1.78f}, 0.23f, 0.27f}};
    h.AddLoft(skull, 8, Paint{c.body, c.mouth, -0.75f});
    for (float side : {-1.0f, 1.0f}) {
        // eye on the vertical side face, pupil standing out of it
        Ring at = LoftShapes::RingAtZ(skull, 0.3f);
        float faceX = at.halfWidth * 0.924f;
        h.AddBox({side * (faceX + 0.005f), 0.24f, 0.3f}, {0.03f, 0.1f, 0.11f}, c.eye);
        h.AddBox({side * (faceX + 0.03f), 0.24f, 0.31f}, {0.02f, 0.08f, 0.04f}, c.pupil);
        // brow ridge over the eye and the little horn behind it
        h.AddBox({side * 0.32f, 0.58f, 0.28f}, {0.11f, 0.06f, 0.2f}, c.dark);
        h.AddSpike({side * 0.3f, 0.6f, 0.05f}, {side * 0.34f, 0.76f, -0.02f}, 0.07f, 4, c.dark);
        // nostril
        h.AddBox({side * 0.13f, 0.22f, 1.66f}, {0.05f, 0.03f, 0.05f}, c.pupil);
        // upper teeth hang over the lower jaw
        LoftShapes::TeethRow(h, skull, 7, 0.5f, 1.68f, side, 0.62f, 0.86f, -1.0f, 0.17f, 0.05f,
                             c.tooth);
    }

    int jaw = m.AddPart("Jaw", head, glm::vec3(0, -0.26f, -0.1f) * HEAD_SCALE);
    MeshBuilder& j = m.Mesh(jaw);
    const std::vector<Ring> jawRings = {{{0, -0.19f, 0}, 0.38f, 0.3f},
                                        {{0, -0.235f, 0.55f}, 0.34f, 0.3f},
                                        {{0, -0.19f, 1.15f}, 0.26f, 0.22f},
                                        {{0, -0.13f, 1.72f}, 0.19f, 0.15f}};
    j.AddLoft(jawRings, 8, Paint{c.body, c.belly, -0.45f, c.mouth, 0.75f});
    for (float side : {-1.0f, 1.0f}) {
        LoftShapes::TeethRow(j, jawRings, 6, 0.55f, 1.62f, side, 0.5f, -0.85f, 1.0f, 0.12f, 0.04f,
                             c.tooth);
    }
    h.Scale(HEAD_SCALE);
    j.Scale(HEAD_SCALE);

    // [SECTION] arms and legs
    BuildArm(m, c, spine, 1.0f);
    BuildArm(m, c, spine, -1.0f);
    BuildLeg(m, c, hips, 1.0f);
    BuildLeg(m, c, hips, -1.0f);

    // [SECTION] tail: four segments tapering to a point, held level
    const float radius[TAIL_SEGMENTS + 1] = {0.62f, 0.5f, 0.37f, 0.23f, 0.03f};
    const glm::vec3 step[TAIL_SEGMENTS] = {
        {0, -0.05f, -1.5f}, {0, -0.02f, -1.5f}, {0, 0.03f, -1.4f}, {0, 0.08f, -1.5f}};
    int parent = m.AddPart("Tail1", hips, {0, 0.12f, -0.9f});
    for (int i = 0; i < TAIL_SEGMENTS; ++i) {
        if (i > 0) {
            parent = m.AddPart("Tail" + std::to_string(i + 1), parent, step[i - 1]);
        }
        m.Mesh(parent).AddLoft({{{0, 0, 0}, radius[i], radius[i] * 1.05f},
                                {step[i], radius[i + 1], radius[i + 1] * 1.05f}},
                               8, skin);
        // a dark band across the top of each segment
        if (i < TAIL_SEGMENTS - 1) {
            glm::vec3 mid = step[i] * 0.5f;
            float r = 0.5f * (radius[i] + radius[i + 1]);
            m.Mesh(parent).AddBox(mid + glm::vec3(0, r * 0.93f, 0), {r * 0.45f, 0.03f, 0.22f},
                                  c.dark);
        }
    }
    // dark bands across the back
    for (float z : {0.2f, 1.0f, 1.8f}) {
        Ring at = LoftShapes::RingAtZ({{{0, -0.05f, 0}, 0.84f, 0.96f},
                                       {{0, -0.12f, 0.9f}, 0.88f, 1.02f},
                                       {{0, 0.02f, 1.8f}, 0.78f, 0.92f}},
                                      z);
        m.Mesh(spine).AddBox({0, at.centre.y + at.halfHeight * 0.93f, z},
                             {at.halfWidth * 0.4f, 0.035f, 0.2f}, c.dark);
    }

    m.Normalize(1.0f, {"FootL", "FootR"});
    return m;
}

}  // namespace dinoassets
