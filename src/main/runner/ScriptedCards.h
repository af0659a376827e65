#pragma once

#include <string>

#include <glm/mat4x4.hpp>

#include "main/harness/HeadlessHarness.h"
#include "main/runner/ScenarioCommand.h"

// The scenario runner's `card NAME show|hide` on the scripted camera: the card comes into view
// at the pose the script gives, or leaves it. With another camera (the virtual one moves its own
// cards, a real one films real cards) they fail with a message saying so.
namespace scriptedcards {

// The card-to-camera pose of a script's card pose: the card facing the camera squarely, upright,
// turned by yaw (about the camera's up axis), pitch (about its right axis) and roll (about its
// viewing axis), in that order outermost first, with its centre at (x, y, z).
glm::mat4 PoseOf(const CardPose& pose);

bool Show(HeadlessHarness& harness, const std::string& card, const CardPose& pose,
          std::string& error);
bool Hide(HeadlessHarness& harness, const std::string& card, std::string& error);

}  // namespace scriptedcards
