#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/model/MeshComponent.h"
#include "viewer3d/Viewer3dTestKit.h"

// The camera frames the shown dinosaur whole, between the page's top row of buttons and the
// facts carousel, however it has been turned, on the smallest, a middle and the largest phone.
// Every vertex of the model is projected the way the renderer does (perspective of the main
// camera's vertical field of view and the screen's aspect).

namespace {

using namespace viewer3dtest;

struct Phone {
    const char* name;
    int width, height;
    float dpi;
};

struct FramingCase {
    Phone phone;
    Menu choice;
    const char* model;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.model << " on " << c.phone.name;
}

std::vector<FramingCase> AllCases() {
    const Phone phones[] = {
        {"Small720x1280", 720, 1280, 320.0f},
        {"Medium1080x1920", 1080, 1920, 420.0f},
        {"Large1440x3040", 1440, 3040, 560.0f},
    };
    std::vector<FramingCase> cases;
    for (const Phone& phone : phones) {
        cases.push_back({phone, Menu::ModelOne, "TRex"});
        cases.push_back({phone, Menu::ModelTwo, "Spinosaurus"});
    }
    return cases;
}

// The screen rectangle that every vertex of the model covers (pixels, y down).
engine::Rect Projected(HeadlessHarness& h, engine::SceneObject& model) {
    engine::Camera& camera = MainCamera(h);
    engine::Screen& screen = h.GetEngine().GetScreen();
    float w = static_cast<float>(screen.Width());
    float ht = static_cast<float>(screen.Height());
    engine::Matrix4 view = glm::inverse(camera.GetTransform().LocalToWorld());
    engine::Matrix4 projection = glm::perspective(glm::radians(camera.FieldOfView()), w / ht,
                                                  camera.NearClip(), camera.FarClip());
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (auto* mesh : model.GetComponentsInChildren<engine::MeshComponent>()) {
        engine::Matrix4 toClip = projection * view * mesh->GetTransform().LocalToWorld();
        for (const auto& primitive : mesh->GetMesh()->Primitives()) {
            for (engine::Vector3 p : primitive.positions) {
                engine::Vector4 c = toClip * engine::Vector4(p, 1.0f);
                EXPECT_GT(c.w, 0.0f) << "in front of the camera";
                float x = (c.x / c.w + 1.0f) * 0.5f * w;
                float y = (1.0f - c.y / c.w) * 0.5f * ht;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

class Mode3DFraming : public testing::TestWithParam<FramingCase> {};

TEST_P(Mode3DFraming, TheModelFitsBetweenTheControlsAtEveryTurn) {
    const FramingCase& c = GetParam();
    HeadlessHarness::Options options;
    options.screenWidth = c.phone.width;
    options.screenHeight = c.phone.height;
    options.screenDpi = c.phone.dpi;
    auto h = Launched(options);
    OpenDirectly(*h, c.choice);
    h->Step(10);
    engine::Screen& screen = h->GetEngine().GetScreen();
    ASSERT_TRUE(screen.IsLandscape());

    float rowBottom = 0.0f;
    for (const char* name :
         {"Mode3DBackButton", "Mode3DAnimationButtons", "Mode3DScreenshotButton"}) {
        engine::Rect r = apptest::RectOf(*h, name);
        rowBottom = std::max(rowBottom, r.y + r.height);
    }
    float carouselTop = apptest::RectOf(*h, "Mode3DFacts").y;
    ASSERT_LT(rowBottom, carouselTop);
    float band = carouselTop - rowBottom;
    // A little air between the model and the controls.
    const float clearance = 8.0f * c.phone.dpi / 160.0f;

    engine::SceneObject& model = Object(*h, c.model);
    engine::Quaternion rest = model.GetTransform().LocalRotation();
    float smallest = std::numeric_limits<float>::max();
    for (int yaw = 0; yaw < 360; yaw += 15) {
        SCOPED_TRACE(testing::Message() << "turned by " << yaw << " degrees");
        model.GetTransform().SetLocalRotation(rest *
                                              engine::AngleAxis(static_cast<float>(yaw), UP));
        engine::Rect r = Projected(*h, model);
        EXPECT_GE(r.y, rowBottom + clearance);
        EXPECT_LE(r.y + r.height, carouselTop - clearance);
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.x + r.width, static_cast<float>(screen.Width()));
        smallest = std::min(smallest, r.height);
    }
    // Big enough to see: more than half of the free band at its shortest.
    EXPECT_GT(smallest, 0.5f * band);
}

INSTANTIATE_TEST_SUITE_P(Table, Mode3DFraming, testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(info.param.model) + info.param.phone.name;
});

}  // namespace
