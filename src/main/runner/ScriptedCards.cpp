/*
 * Carries a script's card commands to the harness's tracking, provided that it is the scripted
 * kind. Show and Hide both make that check first, and Show then turns the pose into a matrix.
 */
#include "main/runner/ScriptedCards.h"

#include <glm/gtc/matrix_transform.hpp>

#include "tracking/ScriptedTracking.h"

namespace scriptedcards {

namespace {

tracking::ScriptedTracking* Scripted(HeadlessHarness& harness, std::string& error) {
    // The pointer form of the cast gives null for another kind of tracking instead of throwing.
    // The harness keeps ownership.
    auto* scripted = dynamic_cast<tracking::ScriptedTracking*>(&harness.Tracking());
    if (scripted == nullptr) {
        error =
            "cards are placed only on the scripted camera (run with --camera scripted); "
            "other cameras show the cards they see";
    }
    return scripted;
}

}  // namespace

glm::mat4 PoseOf(const CardPose& p) {
    const glm::mat4 facing = tracking::ScriptedTracking::FacingCamera({0.0f, 0.0f, 0.0f});
    glm::mat4 turn(1.0f);
    // Each rotate multiplies on the right, giving yaw * pitch * roll, so roll acts on the card
    // first and yaw last.
    turn = glm::rotate(turn, glm::radians(p.yaw), {0.0f, 1.0f, 0.0f});
    turn = glm::rotate(turn, glm::radians(p.pitch), {1.0f, 0.0f, 0.0f});
    turn = glm::rotate(turn, glm::radians(p.roll), {0.0f, 0.0f, 1.0f});
    glm::mat4 pose = turn * facing;
    // Setting the position after the turns keeps them from swinging the card around the camera.
    pose[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
    return pose;
}

bool Show(HeadlessHarness& harness, const std::string& card, const CardPose& pose,
          std::string& error) {
    tracking::ScriptedTracking* scripted = Scripted(harness, error);
    if (scripted == nullptr) {
        return false;
    }
    scripted->Show(card, PoseOf(pose));
    return true;
}

bool Hide(HeadlessHarness& harness, const std::string& card, std::string& error) {
    tracking::ScriptedTracking* scripted = Scripted(harness, error);
    if (scripted == nullptr) {
        return false;
    }
    scripted->Hide(card);
    return true;
}

}  // namespace scriptedcards
