// Skinning on the GPU, checked from pixels: a vertex weighted half-and-half between a joint that
// stays and one that moves is drawn halfway between where the two would put it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/model/Mesh.h"
#include "engine/model/MeshComponent.h"
#include "engine/model/Skin.h"
#include "engine/render/Camera.h"
#include "gles/GlTestContext.h"
#include "ui/UiTestScene.h"

namespace {

// The columns a bright shape covers in one row of the picture.
std::pair<int, int> LitColumns(const engine::ImageTexture& image, int y) {
    int left = image.Width(), right = -1;
    for (int x = 0; x < image.Width(); ++x) {
        const Rgba p = PixelAt(image, x, y);
        if (p.r + p.g + p.b > 90) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    return {left, right};
}

// A quad facing the camera: its left edge follows the still joint alone; its right edge is
// weighted 0.5 / 0.5 between the still joint (first) and the moved one (second), so it moves half
// the moved joint's way. Joint order in the right edge's sets is given by the case.
struct SkinCase {
    const char* name;
    engine::JointSet rightJoints;
    engine::Vector4 rightWeights;
};

void PrintTo(const SkinCase& c, std::ostream* os) {
    *os << c.name;
}

const SkinCase SKIN_CASES[] = {
    {"StillJointFirst", {0, 1, 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}},
    {"MovedJointFirst", {1, 0, 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}},
    // The third and fourth slots count too (a vertex near a hip blends up to four joints).
    {"InTheLastSlots", {0, 0, 0, 1}, {0.0f, 0.25f, 0.25f, 0.5f}},
};

class Skinning : public ::testing::TestWithParam<SkinCase> {};

TEST_P(Skinning, AVertexWeightedBetweenTwoJointsIsDrawnBetweenThem) {
    REQUIRE_GL_CONTEXT();
    const SkinCase& c = GetParam();
    UiTestScene scene(640, 480);
    scene.engine->GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    const engine::Camera::Intrinsics k{500.0f, 500.0f, 320.0f, 240.0f, 640, 480};
    auto& camera = scene.engine->CreateObject("SkinCamera").AddComponent<engine::Camera>();
    camera.SetIntrinsics(k);
    camera.SetClearColor({0, 0, 0, 1});

    const float x0 = -0.08f, x1 = 0.0f, y0 = -0.04f, y1 = 0.04f, z = -0.5f, moved = 0.08f;
    engine::Mesh::Primitive quad;
    quad.positions = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    quad.normals.assign(4, {0, 0, 1});
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.baseColor = {1, 1, 1, 1};
    const engine::JointSet still{0, 0, 0, 0};
    quad.joints = {still, c.rightJoints, c.rightJoints, still};
    quad.weights = {{1, 0, 0, 0}, c.rightWeights, c.rightWeights, {1, 0, 0, 0}};
    std::vector<engine::Mesh::Primitive> primitives{quad};

    engine::SceneObject& stillJoint = scene.engine->CreateObject("StillJoint");
    engine::SceneObject& movedJoint = scene.engine->CreateObject("MovedJoint");
    movedJoint.GetTransform().SetLocalPosition({moved, 0, 0});
    auto skin = std::make_shared<engine::Skin>(
        "TwoJoints", std::vector<engine::Skin::Joint>{{-1, "StillJoint", engine::Matrix4(1.0f)},
                                                      {-1, "MovedJoint", engine::Matrix4(1.0f)}});
    auto& mesh = scene.engine->CreateObject("SkinnedQuad").AddComponent<engine::MeshComponent>();
    mesh.SetMesh(std::make_shared<engine::Mesh>("quad", primitives));
    mesh.SetSkin(skin, {engine::Ref<engine::SceneObject>(&stillJoint),
                        engine::Ref<engine::SceneObject>(&movedJoint)});
    scene.engine->Step(1.0 / 60.0);
    auto image = GlTestContext::Get().Renderer().ReadScreen();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 640);

    // Both edges are vertical: the right edge moved by half of `moved` at every height.
    const float half = moved * 0.5f;
    auto screenX = [&](float x) { return k.fx * x / -z + k.cx; };
    for (int y : {215, 240, 265}) {
        SCOPED_TRACE(::testing::Message() << "row " << y);
        const auto [left, right] = LitColumns(*image, y);
        ASSERT_GE(right, 0) << "the quad was not drawn";
        EXPECT_NEAR(left, screenX(x0), 2.0) << "the still edge stays";
        EXPECT_NEAR(right, screenX(x1 + half), 2.0)
            << "the blended edge lies halfway (" << screenX(x1) << " unmoved, "
            << screenX(x1 + moved) << " moved all the way)";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Skinning, ::testing::ValuesIn(SKIN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
