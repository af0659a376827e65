#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/SceneObject.h"
#include "engine/render/GroundPlane.h"
#include "engine/render/Light.h"
#include "support/TestEngine.h"

// The light and ground components are data for the renderer: what matters is that a light's
// direction follows its object's turn (its own and its parents') and that values stay in range.

namespace {

void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Light, ShinesAlongItsObjectsMinusZInTheWorld) {
    TestEngine e;
    engine::SceneObject& rig = e->CreateObject("Rig");
    engine::SceneObject& lamp = rig.CreateChild("Lamp");
    auto& light = lamp.AddComponent<engine::Light>();
    ExpectNear(light.Direction(), {0, 0, -1});

    lamp.GetTransform().SetLocalEulerAngles({-90, 0, 0});  // pitched straight down
    ExpectNear(light.Direction(), {0, -1, 0});

    lamp.GetTransform().SetLocalEulerAngles({0, 0, 0});
    rig.GetTransform().SetLocalEulerAngles({0, 90, 0});  // the parent turned left
    ExpectNear(light.Direction(), {-1, 0, 0});
    rig.GetTransform().SetLocalPosition({5, 5, 5});  // moving it changes nothing
    ExpectNear(light.Direction(), {-1, 0, 0});

    nlohmann::json p;
    light.Inspect(p);
    EXPECT_EQ(p["lightType"], "directional");
    EXPECT_NEAR(p["direction"][0].get<float>(), -1.0f, 1e-5f);
}

TEST(Light, IntensityAndShadowStayInRange) {
    TestEngine e;
    engine::SceneObject& o = e->CreateObject("Stage");
    auto& light = o.AddComponent<engine::Light>();
    light.SetIntensity(-2.0f);
    EXPECT_EQ(light.Intensity(), 0.0f);
    light.SetIntensity(1.5f);  // brighter than 1 is allowed
    EXPECT_EQ(light.Intensity(), 1.5f);

    auto& ground = o.AddComponent<engine::GroundPlane>();
    ground.SetShadowOpacity(1.5f);
    EXPECT_EQ(ground.ShadowOpacity(), 1.0f);
    ground.SetShadowOpacity(-0.5f);
    EXPECT_EQ(ground.ShadowOpacity(), 0.0f);
}

}  // namespace
