#include <gtest/gtest.h>

#include "engine/render/Camera.h"

namespace {

// A camera that keeps its width upright shows across an upright screen what it shows across the
// same screen lying (the same horizontal scale), and sees more above and below; lying, it is an
// ordinary camera; one that does not keep it narrows upright as usual.
TEST(Camera, KeepingTheWidthUprightWidensOnlyTheUprightView) {
    engine::Camera keeps, plain;
    keeps.SetFieldOfView(40.0f);
    plain.SetFieldOfView(40.0f);
    keeps.SetKeepsWidthUpright(true);
    const engine::Matrix4 lying = keeps.Projection(1920, 1080);
    const engine::Matrix4 upright = keeps.Projection(1080, 1920);
    EXPECT_NEAR(upright[0][0], lying[0][0], 1e-5f) << "the same width of view";
    EXPECT_LT(upright[1][1], lying[1][1]) << "more shows above and below";
    EXPECT_FLOAT_EQ(plain.Projection(1920, 1080)[0][0], lying[0][0]);
    EXPECT_GT(plain.Projection(1080, 1920)[0][0], upright[0][0] * 3.0f) << "a plain one narrows";
    EXPECT_FLOAT_EQ(keeps.FieldOfView(), 40.0f);

    // Keeping a share of the width comes closer by that share, upright only.
    engine::Camera closer;
    closer.SetFieldOfView(40.0f);
    closer.SetKeepsWidthUpright(true, 0.5f);
    EXPECT_NEAR(closer.Projection(1080, 1920)[0][0], 2.0f * lying[0][0], 1e-4f);
    EXPECT_FLOAT_EQ(closer.Projection(1920, 1080)[0][0], lying[0][0]);
}

}  // namespace
