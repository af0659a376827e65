/*
 * Checks the matrix built from a scripted card pose by comparing its first two columns with the
 * expected directions of the card's axes, and its fourth with the scripted position.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "main/runner/ScriptedCards.h"

namespace {

// Where the card's right edge (+X of card space) and its printed face (+Y) point in camera space
// for a script's pose.
struct PoseCase {
    const char* name;
    CardPose pose;
    glm::vec3 right;
    glm::vec3 face;
};

// With zero angles the card already faces the camera, so its printed side points to +Z. A yaw of
// 90 then swings that side to +X and the right edge to -Z.
const PoseCase kCases[] = {
    {"FacingTheCamera", {0.1f, -0.05f, -0.4f, 0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    {"RollTurnsItInThePicture", {0, 0, -0.3f, 0, 0, 90}, {0, 1, 0}, {0, 0, 1}},
    {"YawTurnsItAboutTheUpAxis", {0, 0, -0.3f, 90, 0, 0}, {0, 0, -1}, {1, 0, 0}},
    {"PitchTiltsItBack", {0, 0, -0.3f, 0, -90, 0}, {1, 0, 0}, {0, 1, 0}},
};

void PrintTo(const PoseCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptedCardPose : public testing::TestWithParam<PoseCase> {};

TEST_P(ScriptedCardPose, TurnsTheFacingCardAboutTheCameraAxes) {
    const PoseCase& c = GetParam();
    glm::mat4 pose = scriptedcards::PoseOf(c.pose);
    EXPECT_LT(glm::distance(glm::vec3(pose[0]), c.right), 1e-5f);
    EXPECT_LT(glm::distance(glm::vec3(pose[1]), c.face), 1e-5f);
    // The position is compared exactly because turning must not touch it; the axes need a
    // tolerance for rounding in the trigonometry.
    EXPECT_EQ(glm::vec3(pose[3]), glm::vec3(c.pose.x, c.pose.y, c.pose.z));
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptedCardPose, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
