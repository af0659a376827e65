#include <gtest/gtest.h>

#include <set>

#include "assets/ShippedAssets.h"

namespace {

struct ModelCase {
    const char* name;
    const char* file;
    const char* root;
    int tailSegments;
    const char* speciesPart;  // a part only this species has, or "" for none
};

const ModelCase kModels[] = {
    {"TRex", "models/trex.gltf", "TRex", 4, ""},
    {"Spinosaurus", "models/spinosaurus.gltf", "Spinosaurus", 5, "Sail"},
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.file;
}

std::vector<std::string> RequiredPaths(const ModelCase& c) {
    std::vector<std::string> paths = {"Hips",
                                      "Hips/Spine",
                                      "Hips/Spine/Neck",
                                      "Hips/Spine/Neck/Head",
                                      "Hips/Spine/Neck/Head/Jaw",
                                      "Hips/Spine/ArmL",
                                      "Hips/Spine/ArmL/ForearmL",
                                      "Hips/Spine/ArmR",
                                      "Hips/Spine/ArmR/ForearmR",
                                      "Hips/ThighL",
                                      "Hips/ThighL/ShinL",
                                      "Hips/ThighL/ShinL/FootL",
                                      "Hips/ThighR",
                                      "Hips/ThighR/ShinR",
                                      "Hips/ThighR/ShinR/FootR"};
    std::string tail = "Hips";
    for (int i = 1; i <= c.tailSegments; ++i) {
        tail += "/Tail" + std::to_string(i);
        paths.push_back(tail);
    }
    if (*c.speciesPart) {
        paths.push_back(std::string("Hips/Spine/") + c.speciesPart);
    }
    return paths;
}

class DinoModel : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(shipped::LoadModel(shipped::AssetPath(GetParam().file), _model, error))
            << error;
        _root = shipped::RootNode(_model);
        ASSERT_GE(_root, 0) << GetParam().file << ": the default scene must hold one root node";
    }

    int Node(const std::string& path) const { return shipped::FindPath(_model, _root, path); }
    glm::vec3 MaterialColour(int material) const {
        const auto& f = _model.materials.at(material).pbrMetallicRoughness.baseColorFactor;
        return glm::vec3(f[0], f[1], f[2]);
    }
    // Colour of the primitive with the most triangles on a node.
    glm::vec3 MainColour(int node) const {
        size_t most = 0;
        glm::vec3 colour(0.0f);
        for (const auto& primitive : _model.meshes.at(_model.nodes[node].mesh).primitives) {
            size_t count = _model.accessors.at(primitive.attributes.at("POSITION")).count;
            if (count > most) {
                most = count;
                colour = MaterialColour(primitive.material);
            }
        }
        return colour;
    }

    tinygltf::Model _model;
    int _root = -1;
};

TEST_P(DinoModel, HasItsJointedPartsUnderUniqueNames) {
    EXPECT_EQ(_model.nodes[_root].name, GetParam().root);
    std::set<std::string> names;
    for (const auto& node : _model.nodes) {
        EXPECT_TRUE(names.insert(node.name).second) << "node name used twice: " << node.name;
    }
    for (const std::string& path : RequiredPaths(GetParam())) {
        int node = Node(path);
        ASSERT_GE(node, 0) << "no part at " << path;
        EXPECT_GE(_model.nodes[node].mesh, 0) << path << " has no mesh";
    }
    // parts rest unrotated, so a clip's rotation of a part is its turn about its joint
    for (const auto& node : _model.nodes) {
        EXPECT_TRUE(node.rotation.empty()) << node.name;
        EXPECT_TRUE(node.scale.empty()) << node.name;
    }
}

TEST_P(DinoModel, IsFlatShadedWithFacesTurnedOutwardsAndColouredParts) {
    size_t triangles = 0;
    for (const auto& mesh : _model.meshes) {
        for (const auto& primitive : mesh.primitives) {
            ASSERT_TRUE(primitive.attributes.count("POSITION") &&
                        primitive.attributes.count("NORMAL"))
                << mesh.name;
            ASSERT_GE(primitive.material, 0) << mesh.name;
            ASSERT_EQ(
                _model.materials[primitive.material].pbrMetallicRoughness.baseColorFactor.size(),
                4u);
            auto positions = shipped::ReadVec3(_model, primitive.attributes.at("POSITION"));
            auto normals = shipped::ReadVec3(_model, primitive.attributes.at("NORMAL"));
            ASSERT_EQ(positions.size(), normals.size());
            ASSERT_EQ(positions.size() % 3, 0u);
            for (size_t v = 0; v < positions.size(); v += 3) {
                glm::vec3 face =
                    glm::cross(positions[v + 1] - positions[v], positions[v + 2] - positions[v]);
                ASSERT_GT(glm::length(face), 0.0f) << mesh.name << ": degenerate triangle";
                face = glm::normalize(face);
                for (int k = 0; k < 3; ++k) {
                    // one face normal per triangle, agreeing with its winding
                    ASSERT_NEAR(glm::length(normals[v + k]), 1.0f, 1e-3f) << mesh.name;
                    ASSERT_GT(glm::dot(normals[v + k], face), 0.999f) << mesh.name << " " << v;
                }
            }
            triangles += positions.size() / 3;
        }
    }
    // low-poly, but not a handful of boxes
    EXPECT_GT(triangles, 600u);
    EXPECT_LT(triangles, 6000u);
}

TEST_P(DinoModel, StandsOnItsFeetAtTheOriginFacingForwardAboutOneUnitLong) {
    auto bounds = shipped::PosedBounds(_model, _root, shipped::RestPoses(_model));
    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    for (const auto& b : bounds) {
        if (b.hasMesh) {
            low = glm::min(low, b.low);
            high = glm::max(high, b.high);
        }
    }
    EXPECT_NEAR(low.y, 0.0f, 1e-3f);
    EXPECT_NEAR(high.z - low.z, 1.0f, 0.05f);
    EXPECT_GT(high.y, 0.25f);  // standing, not lying
    EXPECT_LT(high.x - low.x, 0.4f);

    // the feet carry it: they reach the ground, nothing else does
    glm::vec3 footLow(1e9f);
    glm::vec3 footHigh(-1e9f);
    std::set<int> feet;
    for (const char* leg : {"Hips/ThighL/ShinL/FootL", "Hips/ThighR/ShinR/FootR"}) {
        int foot = Node(leg);
        ASSERT_GE(foot, 0);
        feet.insert(foot);
        EXPECT_NEAR(bounds[foot].low.y, 0.0f, 1e-3f) << leg;
        footLow = glm::min(footLow, bounds[foot].low);
        footHigh = glm::max(footHigh, bounds[foot].high);
    }
    for (size_t node = 0; node < bounds.size(); ++node) {
        if (bounds[node].hasMesh && !feet.count(static_cast<int>(node))) {
            EXPECT_GT(bounds[node].low.y, 0.01f)
                << _model.nodes[node].name << " touches the ground";
        }
    }
    glm::vec3 footCentre = 0.5f * (footLow + footHigh);
    EXPECT_NEAR(footCentre.x, 0.0f, 0.01f);
    EXPECT_NEAR(footCentre.z, 0.0f, 0.01f);
    EXPECT_GT(footHigh.x - footLow.x, 0.05f) << "two feet side by side";

    // head to +z, tail to -z, the left legs on +x
    int head = Node("Hips/Spine/Neck/Head");
    std::string tailTip = "Hips";
    for (int i = 1; i <= GetParam().tailSegments; ++i) {
        tailTip += "/Tail" + std::to_string(i);
    }
    int tail = Node(tailTip);
    ASSERT_GE(head, 0);
    ASSERT_GE(tail, 0);
    EXPECT_NEAR(bounds[head].high.z, high.z, 0.02f) << "the snout is the front";
    EXPECT_NEAR(bounds[tail].low.z, low.z, 0.02f) << "the tail is the back";
    EXPECT_GT(bounds[Node("Hips/ThighL")].low.x, 0.0f);
    EXPECT_LT(bounds[Node("Hips/ThighR")].high.x, 0.0f);
}

TEST_P(DinoModel, WearsItsSpeciesColours) {
    glm::vec3 skin = MainColour(Node("Hips/Spine"));
    bool hasPaleBelly = false;
    for (const auto& primitive :
         _model.meshes.at(_model.nodes[Node("Hips/Spine")].mesh).primitives) {
        glm::vec3 c = MaterialColour(primitive.material);
        hasPaleBelly = hasPaleBelly || (c.r > 0.75f && c.g > 0.7f && c.b > 0.4f && c.b < c.g);
    }
    EXPECT_TRUE(hasPaleBelly) << "a sand-coloured belly";
    if (std::string(GetParam().root) == "TRex") {
        // warm brown-orange
        EXPECT_GT(skin.r, skin.g);
        EXPECT_GT(skin.g, skin.b);
        EXPECT_GT(skin.r, 0.5f);
    } else {
        // jungle green with an orange-red sail
        EXPECT_GT(skin.g, skin.r);
        EXPECT_GT(skin.g, skin.b);
        glm::vec3 sail = MainColour(Node("Hips/Spine/Sail"));
        EXPECT_GT(sail.r, 0.7f);
        EXPECT_LT(sail.g, 0.5f);
        EXPECT_LT(sail.b, sail.g);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, DinoModel, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
