// The AR camera's projection from pinhole intrinsics: a card-sized quad drawn through it lands on
// the screen where the camera's picture, scaled to cover the screen, shows that point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/model/Mesh.h"
#include "engine/model/MeshComponent.h"
#include "engine/render/Camera.h"
#include "gles/GlTestContext.h"
#include "ui/UiTestScene.h"

namespace {

struct ProjectionCase {
    const char* name;
    int screenWidth, screenHeight;
    bool landscape;
};

void PrintTo(const ProjectionCase& c, std::ostream* os) {
    *os << c.name;
}

const ProjectionCase PROJECTION_CASES[] = {
    {"PortraitCropsTheSides", 1080, 1920, false},
    {"LandscapeCropsTopAndBottom", 1080, 1920, true},
};

class Projection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, QuadCornersWithinTwoPixelsOfThePinholePicture) {
    REQUIRE_GL_CONTEXT();
    const ProjectionCase& c = GetParam();
    UiTestScene scene(c.screenWidth, c.screenHeight);
    if (c.landscape) {
        scene.engine->GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    }
    GlTestContext::Get().Renderer().Attach(*scene.engine);
    // A 640 × 480 camera with its principal point off centre.
    engine::Camera::Intrinsics k{500.0f, 520.0f, 330.0f, 250.0f, 640, 480};
    auto& camera = scene.engine->CreateObject("ARCamera").AddComponent<engine::Camera>();
    camera.SetIntrinsics(k);
    camera.SetClearColor({0, 0, 0, 1});

    // A quad facing the camera half a metre in front of it.
    const float x0 = -0.02f, x1 = 0.06f, y0 = -0.05f, y1 = 0.08f, z = -0.5f;
    engine::Mesh::Primitive quad;
    quad.positions = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    quad.normals.assign(4, {0, 0, 1});
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.baseColor = {1, 1, 1, 1};
    std::vector<engine::Mesh::Primitive> primitives{quad};
    scene.engine->CreateObject("Card").AddComponent<engine::MeshComponent>().SetMesh(
        std::make_shared<engine::Mesh>("card", primitives));
    scene.engine->Step(1.0 / 60.0);
    auto image = GlTestContext::Get().Renderer().ReadScreen();
    const float sw = static_cast<float>(image->Width()), sh = static_cast<float>(image->Height());

    // Where the picture shows each edge: pinhole pixels, then the covering scale about the centre.
    const float s = std::max(sw / k.imageWidth, sh / k.imageHeight);
    auto screenX = [&](float x) {
        return (k.fx * x / -z + k.cx - k.imageWidth * 0.5f) * s + sw * 0.5f;
    };
    auto screenY = [&](float y) {
        return (k.fy * -y / -z + k.cy - k.imageHeight * 0.5f) * s + sh * 0.5f;
    };

    int left = image->Width(), right = -1, top = image->Height(), bottom = -1;
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            Rgba p = PixelAt(*image, x, y);
            if (p.r + p.g + p.b > 90) {
                left = std::min(left, x);
                right = std::max(right, x + 1);  // pixel edges, as the expected values are
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    ASSERT_GE(right, 0) << "the quad was not drawn";
    EXPECT_NEAR(left, screenX(x0), 2.0);
    EXPECT_NEAR(right, screenX(x1), 2.0);
    EXPECT_NEAR(top, screenY(y1), 2.0);
    EXPECT_NEAR(bottom, screenY(y0), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Projection, ::testing::ValuesIn(PROJECTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
