/*
 * Checks how local position, rotation and scale combine through a parent into world values, and
 * how a world rotation is turned back into a local one. Angles are in degrees.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "support/TestEngine.h"

namespace {

// Compares the raw numbers, so angles must be written as they are reported: 270 and -90 would not
// match.
void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(Transform, WorldValuesComposeThroughParents) {
    TestEngine t;
    engine::SceneObject& parent = t->CreateObject("Parent");
    engine::SceneObject& child = parent.CreateChild("Child");
    parent.GetTransform().SetLocalPosition({1, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z into +X; scale 2 doubles the offset.
    ExpectNear(child.GetTransform().Position(), {3, 0, 0});
    ExpectNear(child.GetTransform().EulerAngles(), {0, 90, 0});
    // Under a parent yawed by 90, a world rotation of identity needs a local yaw of -90, reported
    // as 270.
    child.GetTransform().SetRotation(engine::IDENTITY_ROTATION);
    ExpectNear(child.GetTransform().LocalEulerAngles(), {0, 270, 0});
}

TEST(Transform, RotateInOwnSpaceTurnsAboutTheLocalAxis) {
    TestEngine t;
    engine::Transform& tr = t->CreateObject("Spinner").GetTransform();
    tr.SetLocalEulerAngles({30, 0, 0});  // local Z tilted away from the world's Z
    // Turning about its own Z leaves the 30 degree tilt untouched.
    tr.Rotate({0, 0, 1}, -90.0f, engine::Space::Self);
    ExpectNear(tr.LocalEulerAngles(), {30, 0, 270});
    engine::Transform& flat = t->CreateObject("Flat").GetTransform();
    flat.Rotate({0, 0, 1}, -45.0f);
    flat.Rotate({0, 0, 1}, -45.0f);
    ExpectNear(flat.LocalEulerAngles(), {0, 0, 270});
}

}  // namespace
