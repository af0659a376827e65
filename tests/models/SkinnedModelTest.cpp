/*
 * Checks skinning from the file on disk to the moved vertices. A small two-bone model is built in
 * memory as a JSON document and a byte buffer, written to a temporary directory and loaded; its
 * vertices are few enough to work out by hand. The posing tests turn or move joint objects, ask
 * the mesh for fresh joint matrices and pass them to SkinPrimitive, a sequence that must be
 * repeated after each change of pose. The refusal tests spoil one detail of the same fixture
 * before writing it and expect an error naming the problem. The last tests put the shipped models
 * through the same path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "animation/TestKit.h"
#include "engine/SceneObject.h"
#include "engine/model/MeshComponent.h"
#include "engine/model/ModelAsset.h"
#include "engine/model/Skin.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using engine::ModelAsset;
using engine::Vector3;

// A bar of two bones: Arm > {Skin, Upper > Lower}. The skinned mesh (on "Skin") has four
// vertices on the x axis at 0, 1, 2 and 1.5; the upper bone's joint sits at x = 0, the lower's at
// x = 1. Vertex 0 follows Upper, vertex 2 follows Lower, vertex 1 (the elbow) and vertex 3 half
// each (vertex 3's weights are written as 2 and 2: the loader normalises them). Vertex colours are
// normalised bytes, joints bytes, weights floats. One buffer, in a side "skin.bin".
struct SkinFixture {
    // Both parts stay editable until Write is called, which is how the refusal cases damage a
    // fixture that is otherwise valid.
    json doc;
    std::string buffer;

    // Returns the offset at which the data starts. The padding goes after the data, so the next
    // array begins on a multiple of four, as float accessors need. The second argument counts
    // bytes, not elements. With the present arrays the offsets come out as 0, 48, 60, 76, 92 and
    // 156.
    template <class T>
    size_t Append(const T* data, size_t bytes) {
        size_t offset = buffer.size();
        buffer.append(reinterpret_cast<const char*>(data), bytes);
        while (buffer.size() % 4 != 0) {
            buffer.push_back('\0');
        }
        return offset;
    }

    SkinFixture() {
        const float positions[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 1.5f, 0, 0};
        const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
        const uint8_t colors[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                  0,   0, 255, 255, 255, 255, 255, 51};
        // These numbers index the skin's joint list, not the nodes: 0 is Upper (node 2) and 1 is
        // Lower (node 3). Slots with zero weight also name joint 0, which must therefore exist in
        // the skin.
        const uint8_t joints[] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
        const float weights[] = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 2, 2, 0, 0};
        // Inverse bind matrices (column-major): Upper's joint at the origin, Lower's at x = 1.
        const float inverseBinds[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,
                                      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
        size_t p = Append(positions, sizeof positions);
        size_t i = Append(indices, sizeof indices);
        size_t c = Append(colors, sizeof colors);
        size_t j = Append(joints, sizeof joints);
        size_t w = Append(weights, sizeof weights);
        size_t m = Append(inverseBinds, sizeof inverseBinds);
        // The offsets are known only once the arrays have been appended, so the views are made
        // here and put into the document after the fixed part has been parsed.
        auto view = [](size_t offset, size_t length) {
            return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
        };
        doc = json::parse(R"({
          "asset": {"version": "2.0"},
          "scene": 0,
          "scenes": [{"nodes": [0]}],
          "nodes": [
            {"name": "Arm", "children": [1, 2]},
            {"name": "Skin", "mesh": 0, "skin": 0},
            {"name": "Upper", "children": [3]},
            {"name": "Lower", "translation": [1, 0, 0]}
          ],
          "skins": [{"name": "ArmSkin", "joints": [2, 3], "inverseBindMatrices": 5}],
          "meshes": [{"name": "ArmMesh", "primitives": [{"attributes":
            {"POSITION": 0, "COLOR_0": 2, "JOINTS_0": 3, "WEIGHTS_0": 4}, "indices": 1}]}],
          "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
             "min": [0, 0, 0], "max": [2, 0, 0]},
            {"bufferView": 1, "componentType": 5123, "count": 6, "type": "SCALAR"},
            {"bufferView": 2, "componentType": 5121, "normalized": true, "count": 4, "type": "VEC4"},
            {"bufferView": 3, "componentType": 5121, "count": 4, "type": "VEC4"},
            {"bufferView": 4, "componentType": 5126, "count": 4, "type": "VEC4"},
            {"bufferView": 5, "componentType": 5126, "count": 2, "type": "MAT4"}
          ]
        })");
        // The order matters: accessor n refers to view n, so this list has to follow the numbering
        // of the accessors above.
        doc["bufferViews"] = {view(p, sizeof positions), view(i, sizeof indices),
                              view(c, sizeof colors),    view(j, sizeof joints),
                              view(w, sizeof weights),   view(m, sizeof inverseBinds)};
        doc["buffers"] = {{{"uri", "skin.bin"}, {"byteLength", buffer.size()}}};
    }

    // Both files go into one directory because the document names the buffer by a relative path.
    // The buffer's length was recorded by the constructor, so a test that edits the bytes should
    // keep their number unchanged.
    fs::path Write(const testkit::TempDir& dir) const {
        dir.Write("skin.bin", buffer);
        return dir.Write("arm.gltf", doc.dump(2));
    }
};

// Compares by distance, so one tolerance covers all three axes, and prints the actual vector when
// the check fails.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-5f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(SkinnedModel, LoadsJointsWeightsColoursAndInverseBindMatrices) {
    testkit::TempDir dir;
    std::string error;
    auto model = ModelAsset::Load(SkinFixture().Write(dir), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->Skins().size(), 1u);
    const engine::Skin& skin = *model->Skins()[0];
    EXPECT_EQ(skin.Name(), "ArmSkin");
    ASSERT_EQ(skin.Joints().size(), 2u);
    EXPECT_EQ(skin.Joints()[0].name, "Upper");
    EXPECT_EQ(skin.Joints()[1].node, 3);
    // Index 3 is the last column, which holds the translation. Lower rests at x = 1, so its
    // inverse bind moves vertices by -1 to bring them into the joint's own space.
    EXPECT_EQ(skin.Joints()[1].inverseBind[3], engine::Vector4(-1, 0, 0, 1));
    EXPECT_EQ(model->Nodes()[1].skin, 0);
    // A node without a skin reports -1, since 0 is a valid skin index.
    EXPECT_EQ(model->Nodes()[2].skin, -1);

    const auto& p = model->Meshes()[0]->Primitives()[0];
    ASSERT_TRUE(p.IsSkinned());
    EXPECT_EQ(p.joints[1], (engine::JointSet{0, 1, 0, 0}));
    // The file stores 2 and 2; divided by their sum of 4 they become 0.5 each.
    EXPECT_EQ(p.weights[3], engine::Vector4(0.5f, 0.5f, 0, 0)) << "weights sum to 1";
    ASSERT_EQ(p.colors.size(), 4u);
    EXPECT_EQ(p.colors[1], (engine::Color{0, 1, 0, 1}));
    // The stored alpha byte is 51, and 51 / 255 = 0.2.
    EXPECT_NEAR(p.colors[3].a, 0.2f, 1e-6f);
}

TEST(SkinnedModel, VerticesFollowTheirJointObjectsWhereverTheModelIsPlaced) {
    testkit::TempDir dir;
    std::string error;
    auto model = ModelAsset::Load(SkinFixture().Write(dir), error);
    ASSERT_TRUE(model) << error;
    auto engine = testkit::MakeEngine();
    engine::SceneObject& card = engine->CreateObject("Card");
    // The parent is moved away from the origin on purpose. The positions expected below do not
    // contain this 5, which shows that skinning works in the model's own frame and not in world
    // space.
    card.GetTransform().SetLocalPosition({5, 0, 0});
    engine::SceneObject& arm = model->Instantiate(engine->PersistentScene(), &card);
    auto* mesh = arm.Find("Skin")->GetComponent<engine::MeshComponent>();
    ASSERT_TRUE(mesh && mesh->IsSkinned());
    ASSERT_EQ(mesh->JointObjects().size(), 2u);
    EXPECT_EQ(mesh->JointObjects()[1].Get(), arm.Find("Upper/Lower"));
    const auto& primitive = mesh->GetMesh()->Primitives()[0];

    std::vector<engine::Matrix4> matrices;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    mesh->JointMatrices(matrices);
    engine::SkinPrimitive(primitive, matrices, positions, normals);
    // The card's offset would give x = 7 here if it leaked into the joint matrices.
    ExpectNear(positions[2], {2, 0, 0}, "in the bind pose nothing moves");

    // Bend the elbow a quarter turn about +z: the forearm now points up.
    arm.Find("Upper/Lower")->GetTransform().SetLocalRotation(engine::AngleAxis(90, {0, 0, 1}));
    // The matrices are a snapshot of the joints, so they must be fetched again after the rotation
    // before the vertices are skinned.
    mesh->JointMatrices(matrices);
    engine::SkinPrimitive(primitive, matrices, positions, normals);
    ExpectNear(positions[0], {0, 0, 0}, "the shoulder stays");
    ExpectNear(positions[1], {1, 0, 0}, "the elbow is on both bones' joint");
    // Lower's inverse bind takes (2, 0, 0) to (1, 0, 0), the quarter turn makes that (0, 1, 0),
    // and the joint's place at x = 1 gives (1, 1, 0).
    ExpectNear(positions[2], {1, 1, 0}, "the hand follows the forearm");
    // Upper leaves the vertex at (1.5, 0, 0). Lower takes it through (0.5, 0, 0) and (0, 0.5, 0)
    // to (1, 0.5, 0). Equal weights give the midpoint, (1.25, 0.25, 0).
    ExpectNear(positions[3], {1.25f, 0.25f, 0}, "half on each bone: the mean of both");
    // The fixture file stores no normals. The expected value is what a quarter turn about z makes
    // of (0, 1, 0).
    ExpectNear(normals[2], {-1, 0, 0}, "normals turn with their joint");

    // Moving the whole arm moves no vertex in its own frame.
    arm.Find("Upper")->GetTransform().SetLocalPosition({0, 3, 0});
    mesh->JointMatrices(matrices);
    engine::SkinPrimitive(primitive, matrices, positions, normals);
    // Lower is a child of Upper and inherits the lift of 3, so the hand goes from y = 1 to y = 4
    // while the bend stays.
    ExpectNear(positions[2], {1, 4, 0}, "joints moved within the model move the skin");

    // A destroyed joint object leaves its vertices in the bind pose rather than failing.
    engine->Destroy(*arm.Find("Upper/Lower"));
    // A step of zero length runs the engine once after the destroy without letting any time pass.
    engine->Step(0.0f);
    mesh->JointMatrices(matrices);
    // The destroyed joint keeps its slot in the list. Vertices refer to joints by index, so
    // dropping the entry would attach them to the wrong one. The identity matrix leaves a vertex
    // where the file put it.
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(matrices[1], engine::Matrix4(1.0f));
}

// The spoil function changes a fresh fixture before it is written, and problem is the part of the
// error message that must appear.
struct BadSkin {
    const char* name;
    std::function<void(SkinFixture&)> spoil;
    const char* problem;
};

void PrintTo(const BadSkin& c, std::ostream* os) {
    *os << c.name;
}

const BadSkin kBadSkins[] = {
    {"JointsWithoutWeights",
     [](SkinFixture& f) { f.doc["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0"); },
     "has one of JOINTS_0 and WEIGHTS_0 without the other"},
    {"JointPastTheSkin", [](SkinFixture& f) { f.doc["skins"][0]["joints"] = {2}; },
     "has 2 inverse bind matrices for 1 joints"},
    {"VertexNamesAMissingJoint",
     [](SkinFixture& f) {
         // The joint list shrinks to one while the vertices still name joint 1. The matrices are
         // removed as well, because otherwise the mismatch between two matrices and one joint
         // would be reported instead, as in the case above. Vertex 0 names only joint 0, so vertex
         // 1 is the first at fault.
         f.doc["skins"][0]["joints"] = {2};
         f.doc["skins"][0].erase("inverseBindMatrices");
     },
     "vertex 1 names joint 1, past its skin's 1"},
    {"SkinlessNodeWithSkinnedMesh", [](SkinFixture& f) { f.doc["nodes"][1].erase("skin"); },
     "vertex 0 names joint 0, but the node has no skin"},
    {"SkinOfAMissingNode",
     [](SkinFixture& f) {
         // The list keeps two entries to match the two matrices, so the missing node is the only
         // thing wrong; the document has nodes 0 to 3.
         f.doc["skins"][0]["joints"] = {2, 9};
     },
     "names joint node 9, which is not there"},
    {"WeightsAsBytesNotNormalised",
     [](SkinFixture& f) {
         f.doc["accessors"][4]["componentType"] = 5121;  // same bytes, read as integers
     },
     "is not four floats or normalised integers a vertex"},
    {"JointsNotFour", [](SkinFixture& f) { f.doc["accessors"][3]["type"] = "VEC3"; },
     "is not four unsigned bytes or shorts a vertex"},
    {"InverseBindsNotMatrices", [](SkinFixture& f) { f.doc["accessors"][5]["type"] = "VEC4"; },
     "inverse bind matrices are not 4x4 float matrices"},
};

class BadSkinFile : public testing::TestWithParam<BadSkin> {};

TEST_P(BadSkinFile, IsRefusedWithTheProblemNamed) {
    SkinFixture fixture;
    GetParam().spoil(fixture);
    testkit::TempDir dir;
    fs::path file = fixture.Write(dir);
    std::string error;
    EXPECT_FALSE(ModelAsset::Load(file, error));
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // message begins with the file's path.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSkinFile, testing::ValuesIn(kBadSkins),
                         [](const testing::TestParamInfo<BadSkin>& info) {
                             return std::string(info.param.name);
                         });

TEST(SkinnedModel, ZeroWeightsAreRefused) {
    SkinFixture fixture;
    // Rewrite vertex 0's weights (the first four floats of the weights view) as zeros.
    size_t offset = fixture.doc["bufferViews"][4]["byteOffset"];
    // The zeros overwrite the bytes in place, so the buffer keeps its length and each offset stays
    // valid. A sum of zero cannot be scaled to 1, which is why the loader has to refuse it rather
    // than normalise.
    std::memset(fixture.buffer.data() + offset, 0, sizeof(float) * 4);
    testkit::TempDir dir;
    std::string error;
    EXPECT_FALSE(ModelAsset::Load(fixture.Write(dir), error));
    EXPECT_NE(error.find("vertex 0 has no positive joint weight"), std::string::npos) << error;
}

}  // namespace

namespace {

// The shipped dinosaurs through the engine: one skinned body each whose joints are objects of
// the instantiated model, resting exactly in its bind pose (the inverse bind matrices undo the
// joints' rest placements), and moving when a joint turns.
class ShippedSkinnedModel : public testing::TestWithParam<const char*> {};

TEST_P(ShippedSkinnedModel, RestsInItsBindPoseAndFollowsItsJoints) {
    std::string error;
    auto model = ModelAsset::Load(fs::path(MORVANTA_ASSETS_DIR) / "models" / GetParam(), error);
    ASSERT_TRUE(model) << error;
    auto engine = testkit::MakeEngine();
    engine::SceneObject& root = model->Instantiate(engine->PersistentScene());
    engine::MeshComponent* body = nullptr;
    // Only direct children of the root are searched, and if several carried a mesh the last would
    // be taken. If none does, the pointer stays null and the next assertion ends the test.
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        if (auto* mesh = root.Child(i)->GetComponent<engine::MeshComponent>()) {
            body = mesh;
        }
    }
    ASSERT_TRUE(body && body->IsSkinned());
    for (const auto& joint : body->JointObjects()) {
        EXPECT_TRUE(joint) << "a joint of the skin is not an object of the model";
    }
    const auto& primitive = body->GetMesh()->Primitives().at(0);
    std::vector<engine::Matrix4> matrices;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    body->JointMatrices(matrices);
    engine::SkinPrimitive(primitive, matrices, positions, normals);
    float worst = 0.0f;
    for (size_t v = 0; v < positions.size(); ++v) {
        // The skinned positions are compared with those stored in the file, vertex by vertex, and
        // the largest deviation decides. An average could hide a single badly bound vertex.
        worst = std::max(worst, glm::distance(positions[v], primitive.positions[v]));
    }
    EXPECT_LT(worst, 1e-5f) << "the rest pose moves the skin";

    // Open the jaw: the snout's underside moves, the back of the skull stays.
    root.Find("Hips/Spine/Neck/Head/Jaw")
        ->GetTransform()
        .SetLocalRotation(engine::AngleAxis(30, {1, 0, 0}));
    body->JointMatrices(matrices);
    engine::SkinPrimitive(primitive, matrices, positions, normals);
    // Counts the vertices displaced by more than 0.005. The bounds are shares of the whole: of
    // 1000 vertices, more than 10 and fewer than 250 must move. The lower bound catches a jaw that
    // carries nothing, the upper one weights that drag other parts along.
    size_t moved = 0;
    for (size_t v = 0; v < positions.size(); ++v) {
        moved += glm::distance(positions[v], primitive.positions[v]) > 0.005f ? 1 : 0;
    }
    EXPECT_GT(moved, positions.size() / 100) << "the jaw carries part of the body";
    EXPECT_LT(moved, positions.size() / 4) << "the jaw carries only the jaw";
}

INSTANTIATE_TEST_SUITE_P(
    Dinosaurs, ShippedSkinnedModel, testing::Values("trex.gltf", "spinosaurus.gltf"),
    [](const testing::TestParamInfo<const char*>& info) {
        // Test names may not contain a dot, so the extension is cut off: "trex.gltf" becomes
        // "trex".
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
