#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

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
        _body = shipped::ReadSkinnedBody(_model);
        ASSERT_TRUE(_body.problem.empty()) << GetParam().file << ": " << _body.problem;
    }

    int Node(const std::string& path) const { return shipped::FindPath(_model, _root, path); }

    // Mean colour of the vertices that `joint` leads and whose normal's y lies in [minY, maxY].
    glm::vec3 MeanColour(int joint, float minY, float maxY) const {
        glm::vec3 sum(0.0f);
        int count = 0;
        for (size_t v = 0; v < _body.positions.size(); ++v) {
            if (shipped::LeadingJoint(_body, v) == joint && _body.normals[v].y >= minY &&
                _body.normals[v].y <= maxY) {
                sum += glm::vec3(_body.colours[v]);
                ++count;
            }
        }
        return count ? sum / static_cast<float>(count) : glm::vec3(-1.0f);
    }

    tinygltf::Model _model;
    int _root = -1;
    shipped::SkinnedBody _body;
};

float Luminance(glm::vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

TEST_P(DinoModel, HasItsJointsUnderUniqueNames) {
    EXPECT_EQ(_model.nodes[_root].name, GetParam().root);
    std::set<std::string> names;
    for (const auto& node : _model.nodes) {
        EXPECT_TRUE(names.insert(node.name).second) << "node name used twice: " << node.name;
    }
    for (const std::string& path : RequiredPaths(GetParam())) {
        int node = Node(path);
        ASSERT_GE(node, 0) << "no joint at " << path;
        // at rest unturned, so that a clip's rotation of a joint is its turn about the joint
        EXPECT_TRUE(_model.nodes[node].rotation.empty()) << path;
        EXPECT_TRUE(_model.nodes[node].scale.empty()) << path;
    }
}

TEST_P(DinoModel, IsOneSkinnedBodyWithEveryVertexWeightedToJointsOfItsSkeleton) {
    const size_t count = _body.positions.size();
    ASSERT_EQ(_body.normals.size(), count);
    ASSERT_EQ(_body.weights.size(), count);
    // the skin's joints are the model's joints: every node below the root but the body's own
    std::set<int> skeleton(_body.skinJoints.begin(), _body.skinJoints.end());
    EXPECT_EQ(skeleton.size(), _model.nodes.size() - 2);
    EXPECT_FALSE(skeleton.count(_root));
    EXPECT_FALSE(skeleton.count(_body.node));
    for (const std::string& path : RequiredPaths(GetParam())) {
        EXPECT_TRUE(skeleton.count(Node(path))) << path << " is not a joint of the skin";
    }
    // each inverse bind matrix undoes its joint's rest placement
    std::vector<glm::mat4> world(_model.nodes.size(), glm::mat4(1.0f));
    shipped::CollectWorld(_model, _root, glm::mat4(1.0f), shipped::RestPoses(_model), world);
    for (size_t j = 0; j < _body.skinJoints.size(); ++j) {
        glm::mat4 m = _body.inverseBinds[j] * world[_body.skinJoints[j]];
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                ASSERT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-4f)
                    << _model.nodes[_body.skinJoints[j]].name;
            }
        }
    }
    for (size_t v = 0; v < count; ++v) {
        const glm::vec4& w = _body.weights[v];
        ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f) << "vertex " << v;
        for (int k = 0; k < 4; ++k) {
            ASSERT_GE(w[k], 0.0f) << "vertex " << v;
            if (w[k] > 0.0f) {
                ASSERT_TRUE(skeleton.count(_body.joints[v][k]))
                    << "vertex " << v << " follows a joint outside the skeleton";
            }
        }
    }
}

// The surface is closed (every edge between two triangles, once vertices at the same place are
// joined), smooth (one normal at each place, the normals following the faces closely, so no
// facets show), divided finely enough that the outline shows no corners and lightly enough to
// draw fast.
TEST_P(DinoModel, IsClosedSmoothAndFinelyDivided) {
    std::map<std::tuple<long, long, long>, uint32_t> weld;
    std::vector<uint32_t> welded(_body.positions.size());
    size_t hardEdges = 0;
    for (size_t v = 0; v < _body.positions.size(); ++v) {
        ASSERT_NEAR(glm::length(_body.normals[v]), 1.0f, 1e-3f);
        glm::vec3 p = _body.positions[v] * 1e5f;
        auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
        welded[v] = weld.emplace(key, static_cast<uint32_t>(v)).first->second;
        if (welded[v] != v && glm::dot(_body.normals[v], _body.normals[welded[v]]) < 0.98f) {
            ++hardEdges;
        }
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    // the faces on each side of an edge, to see how sharply the surface turns across it
    std::map<std::pair<uint32_t, uint32_t>, std::vector<glm::vec3>> sides;
    size_t outward = 0;
    double facetArea = 0.0;
    double totalArea = 0.0;
    const size_t triangles = _body.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t v[3] = {_body.indices[3 * t], _body.indices[3 * t + 1], _body.indices[3 * t + 2]};
        glm::vec3 face = glm::cross(_body.positions[v[1]] - _body.positions[v[0]],
                                    _body.positions[v[2]] - _body.positions[v[0]]);
        glm::vec3 normal = _body.normals[v[0]] + _body.normals[v[1]] + _body.normals[v[2]];
        outward += glm::dot(face, normal) > 0.0f ? 1 : 0;
        float area = glm::length(face);
        totalArea += area;
        for (int k = 0; k < 3; ++k) {
            if (area > 0.0f &&
                glm::dot(face / area, _body.normals[v[k]]) < std::cos(glm::radians(35.0f))) {
                facetArea += area;
                break;
            }
        }
        for (int k = 0; k < 3; ++k) {
            uint32_t a = welded[v[k]];
            uint32_t b = welded[v[(k + 1) % 3]];
            if (a != b) {
                ++edges[{std::min(a, b), std::max(a, b)}];
                if (area > 0.0f) {
                    sides[{std::min(a, b), std::max(a, b)}].push_back(face / area);
                }
            }
        }
    }
    // An outline drawn along an edge where the faces turn stands off the curve it stands for by
    // about the arc's sagitta, length x angle / 8; at 1080 px for the unit-long model.
    std::vector<double> offsets;
    for (const auto& [edge, normals] : sides) {
        if (normals.size() != 2) {
            continue;
        }
        double length = glm::length(_body.positions[edge.first] - _body.positions[edge.second]);
        double angle = std::acos(std::clamp(glm::dot(normals[0], normals[1]), -1.0f, 1.0f));
        offsets.push_back(length * angle / 8.0 * 1080.0);
    }
    std::sort(offsets.begin(), offsets.end());
    ASSERT_FALSE(offsets.empty());
    const double outline = offsets[offsets.size() * 999 / 1000];
    size_t open = 0;
    for (const auto& [edge, uses] : edges) {
        open += uses % 2 != 0 ? 1 : 0;
    }
    EXPECT_EQ(open, 0u) << "edges on one triangle only: the surface has gaps";
    // (a sheet thinner than the grid may meet itself at a few points of its edge)
    EXPECT_LT(hardEdges, _body.positions.size() / 1000)
        << "vertices at one place with different normals: hard edges";
    EXPECT_GT(outward, triangles * 995 / 1000) << "faces turned inwards";
    // by area: the tips of cones and slivers on the grid turn freely, but are tiny
    EXPECT_LT(facetArea, 0.02 * totalArea) << "faces far from their normals: facets show";
    EXPECT_LT(outline, 4.0) << "too coarse: at 1080 px the outline shows corners";
    EXPECT_LT(triangles, 40000u) << "more triangles than a phone draws fast, twice a frame";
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

TEST_P(DinoModel, WearsItsSpeciesColoursWithALighterBellyAPatternedBackAndBigEyes) {
    int spine = Node("Hips/Spine");
    glm::vec3 back = MeanColour(spine, 0.5f, 1.0f);
    glm::vec3 belly = MeanColour(spine, -1.0f, -0.6f);
    EXPECT_GT(Luminance(belly), Luminance(back) + 0.15f) << "a lighter belly";
    EXPECT_GT(belly.r, 0.75f);
    EXPECT_LT(belly.b, belly.g) << "sand, not grey";

    // a pattern on the back: upward-facing skin of the body and tail is not one flat colour
    int darker = 0;
    int upward = 0;
    for (size_t v = 0; v < _body.positions.size(); ++v) {
        int joint = shipped::LeadingJoint(_body, v);
        std::string name = _model.nodes[joint].name;
        if ((name == "Spine" || name.rfind("Tail", 0) == 0) && _body.normals[v].y > 0.6f) {
            ++upward;
            darker += Luminance(glm::vec3(_body.colours[v])) < Luminance(back) - 0.08f ? 1 : 0;
        }
    }
    EXPECT_GT(darker, upward / 10) << "stripes or spots on the back";

    // eyes: the head carries a pupil (near black) and a highlight (white)
    int head = Node("Hips/Spine/Neck/Head");
    int black = 0;
    int white = 0;
    for (size_t v = 0; v < _body.positions.size(); ++v) {
        if (shipped::LeadingJoint(_body, v) == head) {
            glm::vec3 c(_body.colours[v]);
            black += glm::all(glm::lessThan(c, glm::vec3(0.1f))) ? 1 : 0;
            white += glm::all(glm::greaterThan(c, glm::vec3(0.98f))) ? 1 : 0;
        }
    }
    EXPECT_GT(black, 100) << "pupils";
    EXPECT_GT(white, 20) << "highlights";

    if (std::string(GetParam().root) == "TRex") {
        // warm brown-orange
        EXPECT_GT(back.r, back.g);
        EXPECT_GT(back.g, back.b);
        EXPECT_GT(back.r, 0.5f);
    } else {
        // jungle green with an orange-red sail
        EXPECT_GT(back.g, back.r);
        EXPECT_GT(back.g, back.b);
        glm::vec3 sail = MeanColour(Node("Hips/Spine/Sail"), -0.5f, 0.5f);
        EXPECT_GT(sail.r, 0.7f);
        EXPECT_LT(sail.g, 0.5f);
        EXPECT_LT(sail.b, sail.g);
    }
}

// A roaring mouth reads as a mouth: teeth on both jaws, a tongue on the lower jaw's floor, and a
// dark throat between them (not a pink fan).
TEST_P(DinoModel, ItsMouthHasTeethOnBothJawsATongueAndADarkThroat) {
    const int head = Node("Hips/Spine/Neck/Head");
    const int jaw = Node("Hips/Spine/Neck/Head/Jaw");
    int upperTeeth = 0, lowerTeeth = 0, tongue = 0, throat = 0;
    for (size_t v = 0; v < _body.positions.size(); ++v) {
        const int joint = shipped::LeadingJoint(_body, v);
        if (joint != head && joint != jaw) {
            continue;
        }
        const glm::vec3 c(_body.colours[v]);
        const bool tooth = c.r > 0.95f && c.g > 0.93f && c.b > 0.8f && c.b < 0.95f;
        upperTeeth += tooth && joint == head ? 1 : 0;
        lowerTeeth += tooth && joint == jaw ? 1 : 0;
        tongue += joint == jaw && c.r > 0.8f && c.g > 0.35f && c.g < 0.55f && c.b > 0.38f ? 1 : 0;
        throat += c.r > 0.15f && c.r < 0.4f && c.g < 0.15f && c.b < 0.15f ? 1 : 0;
    }
    EXPECT_GT(upperTeeth, 50) << "teeth on the upper jaw";
    EXPECT_GT(lowerTeeth, 50) << "teeth on the lower jaw";
    EXPECT_GT(tongue, 5) << "a tongue";
    EXPECT_GT(throat, 20) << "a dark throat";
}

// The Tyrannosaurus is known by its head: massive (about a sixth of its length) and deep.
TEST(ShippedTRex, HasAMassiveDeepHead) {
    tinygltf::Model model;
    std::string error;
    ASSERT_TRUE(shipped::LoadModel(shipped::AssetPath("models/trex.gltf"), model, error)) << error;
    int root = shipped::RootNode(model);
    auto bounds = shipped::PosedBounds(model, root, shipped::RestPoses(model));
    int head = shipped::FindPath(model, root, "Hips/Spine/Neck/Head");
    int jaw = shipped::FindPath(model, root, "Hips/Spine/Neck/Head/Jaw");
    int arm = shipped::FindPath(model, root, "Hips/Spine/ArmL/ForearmL");
    ASSERT_TRUE(bounds[head].hasMesh && bounds[jaw].hasMesh && bounds[arm].hasMesh);
    glm::vec3 low = glm::min(bounds[head].low, bounds[jaw].low);
    glm::vec3 high = glm::max(bounds[head].high, bounds[jaw].high);
    EXPECT_GT(high.z - low.z, 1.0f / 6.5f) << "head length of a one-unit body";
    EXPECT_GT(high.y - low.y, 0.55f * (high.z - low.z)) << "a deep skull";
    EXPECT_GT(high.x - low.x, 0.45f * (high.z - low.z)) << "wide from the front";
    EXPECT_LT(bounds[arm].high.z - bounds[arm].low.z, 0.3f * (high.z - low.z)) << "tiny arms";
}

INSTANTIATE_TEST_SUITE_P(Shipped, DinoModel, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
