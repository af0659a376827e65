/*
 * Builds a small glTF model in memory, writes it to a temporary folder and loads it from there, to
 * check the scene objects a good file gives and the error a bad one gives. The fixture holds the
 * JSON document and the binary buffer; tests that need another model edit the document before
 * writing it. Load reports failure through a false result and an error text, and a loaded model is
 * then instantiated into an engine's scene. The bad models differ from the working one by a single
 * edit, so the expected message belongs to that edit.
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

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using engine::ModelAsset;
using engine::Vector3;

// A small jointed model: TRex > Body > Head, with one triangle on the head (in the XY plane, so
// its computed normal is +Z) and a green material. The buffer lives in a side "model.bin".
struct GltfFixture {
    json doc;
    std::string buffer;

    GltfFixture() {
        // Three corners of three floats make 36 bytes, which is where the second buffer view, the
        // indices, begins.
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        // The buffer is 36 + 8 = 44 bytes, as its byteLength says, but the index view covers only
        // 6 of the last 8, so the padding is never an index.
        const uint16_t indices[] = {0, 1, 2, 0};  // the last one pads to 4 bytes
        buffer.append(reinterpret_cast<const char*>(positions), sizeof positions);
        buffer.append(reinterpret_cast<const char*>(indices), sizeof indices);
        // Nodes refer to each other, and to meshes and accessors, by position in these arrays, so
        // inserting an entry shifts the numbers the tests edit. The head's rotation is a
        // quaternion in x, y, z, w order: 0.7071068 is the sine and cosine of 45 degrees, hence a
        // turn of 90 degrees about Y.
        doc = json::parse(R"({
          "asset": {"version": "2.0"},
          "scene": 0,
          "scenes": [{"nodes": [0]}],
          "nodes": [
            {"name": "TRex", "children": [1]},
            {"name": "Body", "translation": [0, 0.5, 0], "children": [2]},
            {"name": "Head", "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2],
             "mesh": 0}
          ],
          "meshes": [{"name": "HeadMesh", "primitives": [
            {"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
          "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.6, 0.3, 1.0]}}],
          "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
             "min": [0, 0, 0], "max": [1, 1, 0]},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}
          ],
          "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": 36},
            {"buffer": 0, "byteOffset": 36, "byteLength": 6}
          ],
          "buffers": [{"uri": "model.bin", "byteLength": 44}]
        })");
    }

    // The buffer keeps the name "model.bin" whatever the model is called, because the document's
    // uri points to it; both files must lie in the same folder. Returns the path of the glTF file,
    // ready for Load.
    fs::path Write(const testkit::TempDir& dir, const std::string& name = "model.gltf") const {
        dir.Write("model.bin", buffer);
        return dir.Write(name, doc.dump(2));
    }
};

TEST(ModelAsset, InstantiatesTheNodeHierarchyWithTransformsAndMeshes) {
    testkit::TempDir dir;
    std::string error;
    auto model = ModelAsset::Load(GltfFixture().Write(dir), error);
    ASSERT_TRUE(model) << error;
    // The name is the file's name without its extension.
    EXPECT_EQ(model->Name(), "model");

    auto engine = testkit::MakeEngine();
    engine::SceneObject& root = model->Instantiate(engine->PersistentScene());
    // With a single root node, that node itself is the returned object; no extra parent is put
    // above it.
    EXPECT_EQ(root.Name(), "TRex");
    engine::SceneObject* body = root.Find("Body");
    engine::SceneObject* head = root.Find("Body/Head");
    ASSERT_TRUE(body && head);
    EXPECT_EQ(body->GetTransform().LocalPosition(), Vector3(0, 0.5f, 0));
    // Compared by angle, not for equality, since the quaternion in the file is rounded to seven
    // digits.
    EXPECT_NEAR(engine::AngleBetween(head->GetTransform().LocalRotation(),
                                     engine::AngleAxis(90, {0, 1, 0})),
                0.0f, 0.01f);
    EXPECT_EQ(head->GetTransform().LocalScale(), Vector3(2, 2, 2));
    // TRex has no mesh in the file, so its object gets no mesh component.
    EXPECT_EQ(root.GetComponent<engine::MeshComponent>(), nullptr);

    auto* mesh = head->GetComponent<engine::MeshComponent>();
    ASSERT_TRUE(mesh && mesh->GetMesh());
    ASSERT_EQ(mesh->GetMesh()->Primitives().size(), 1u);
    const auto& p = mesh->GetMesh()->Primitives()[0];
    EXPECT_EQ(p.positions[1], Vector3(1, 0, 0));
    // The 16-bit indices of the file arrive as 32-bit ones.
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(p.normals.size(), 3u);
    EXPECT_EQ(p.normals[2], Vector3(0, 0, 1));  // none in the file: computed from the triangle
    EXPECT_EQ(p.baseColor, (engine::Color{0.2f, 0.6f, 0.3f, 1.0f}));
    nlohmann::json inspected;
    mesh->Inspect(inspected);
    // The whole object is compared, so a key added to Inspect must be added here as well.
    EXPECT_EQ(inspected,
              json({{"mesh", "HeadMesh"}, {"vertices", 3}, {"triangles", 1}, {"enabled", true}}));

    // Under a parent, as a scene builder places a model on a card.
    engine::SceneObject& card = engine->CreateObject("Card");
    // A second instance from the same loaded model: Instantiate can be called repeatedly, and a
    // given parent becomes the root's parent.
    EXPECT_EQ(model->Instantiate(engine->PersistentScene(), &card).Path(), "Card/TRex");
}

TEST(ModelAsset, SeveralRootsGoUnderAnObjectNamedAfterTheModelAndMatricesAreTransforms) {
    GltfFixture fixture;
    // Body is listed first although it is node 1, to show that the children follow the scene's
    // order and not the node numbers.
    fixture.doc["scenes"][0]["nodes"] = {1, 0};
    // Body is now a root of its own. Left as a child of TRex too, it would be reached twice, which
    // the loader refuses.
    fixture.doc["nodes"][0]["children"] = json::array();
    // glTF matrices are stored column by column, so the translation 3, 4, 5 stands in the last
    // column, just before the closing 1.
    fixture.doc["nodes"][0]["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    testkit::TempDir dir;
    std::string error;
    auto model = ModelAsset::Load(fixture.Write(dir, "spinosaurus.gltf"), error);
    ASSERT_TRUE(model) << error;
    auto engine = testkit::MakeEngine();
    engine::SceneObject& root = model->Instantiate(engine->PersistentScene());
    EXPECT_EQ(root.Name(), "spinosaurus");
    ASSERT_EQ(root.ChildCount(), 2u);
    EXPECT_EQ(root.Child(0)->Name(), "Body");
    EXPECT_EQ(root.Child(1)->GetTransform().LocalPosition(), Vector3(3, 4, 5));
}

// One broken file: spoil edits a fresh fixture in place, and problem is a piece of the error that
// must come back.
struct BadModel {
    const char* name;
    std::function<void(GltfFixture&)> spoil;
    const char* problem;
};

// GoogleTest finds this by the parameter's type and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const BadModel& c, std::ostream* os) {
    *os << c.name;
}

// Some cases rest on the fixture's sizes. With two vertices left, index 2 is the first one out of
// range. An offset of 4 puts the three 2-byte indices at 36 + 4 = 40 up to 46, past the buffer's
// 44 bytes. The cycle comes from the head naming node 0, the root, as its child.
const BadModel kBadModels[] = {
    {"NotJson", [](GltfFixture& f) { f.doc = "not a model"; }, ": is not a readable glTF file ("},
    {"IndexPastTheVertices", [](GltfFixture& f) { f.doc["accessors"][0]["count"] = 2; },
     ": mesh 'HeadMesh' primitive 0 has index 2 past its 2 vertices"},
    {"PositionsNotFloats", [](GltfFixture& f) { f.doc["accessors"][0]["componentType"] = 5121; },
     "POSITION is not made of three floats a vertex"},
    {"AccessorPastTheBuffer", [](GltfFixture& f) { f.doc["accessors"][1]["byteOffset"] = 4; },
     "indices reaches past the end of its buffer"},
    {"NotTriangles", [](GltfFixture& f) { f.doc["meshes"][0]["primitives"][0]["mode"] = 1; },
     "is not made of triangles (mode 1)"},
    {"ACycle", [](GltfFixture& f) { f.doc["nodes"][2]["children"] = {0}; },
     "is reached twice in the node hierarchy"},
    {"NoPositions",
     [](GltfFixture& f) {
         // Replaces the whole attribute object, so POSITION is gone while the accessor it used
         // remains valid.
         f.doc["meshes"][0]["primitives"][0]["attributes"] = {{"NORMAL", 0}};
     },
     "primitive 0 has no POSITION"},
};

class BadModelFile : public testing::TestWithParam<BadModel> {};

TEST_P(BadModelFile, IsRefusedWithTheFileNamed) {
    GltfFixture fixture;
    GetParam().spoil(fixture);
    testkit::TempDir dir;
    fs::path file = fixture.Write(dir);
    std::string error;
    EXPECT_FALSE(ModelAsset::Load(file, error));
    // Searching backwards from position 0 can only match at the very start, so this asks that the
    // message begins with the path.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadModelFile, testing::ValuesIn(kBadModels),
                         [](const testing::TestParamInfo<BadModel>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(ModelAsset, AMissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(ModelAsset::Load("/nonexistent/trex.gltf", error));
    // The path is fixed here, unlike one in a temporary folder, so the message can be compared
    // whole.
    EXPECT_EQ(error, "/nonexistent/trex.gltf: cannot be read (no such file)");
}

}  // namespace
