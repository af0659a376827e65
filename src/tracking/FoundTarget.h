#pragma once

#include <array>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace tracking {

// One card found in a camera frame.
//
// Pose convention (the engine's coordinates):
// - Right-handed, units are metres.
// - Camera space: the camera sits at the origin, +X to the right of the image, +Y up in the image,
//   looking down -Z (the usual 3D-view convention; a card in view has a negative z).
// - Card space: the origin is the centre of the printed card, the card lies in the X-Z plane,
//   +X points to the card's right edge, +Z to its bottom edge (the reference image's +x and +y
//   directions), +Y points up, out of the printed face. A model standing on the card stands on
//   y = 0 with its feet towards -Y. The card spans x in [-w/2, w/2] and z in [-h/2, h/2], where w
//   is the physical width stored in the tracker data and h = w × image height / image width.
// - `pose` maps card space to camera space: cameraPoint = pose × cardPoint. It is a rigid
//   transform (rotation and translation, no scale).
struct FoundTarget {
    std::string name;  // the target name stored in the tracker data, e.g. "trex"
    std::string id;    // stable for the loaded target while the tracker lives, e.g. "target-0"
    glm::mat4 pose{1.0f};
    // The reference image's top-left, top-right, bottom-right and bottom-left corners in pixels of
    // the camera image of the same state (x right, y down). Zero for targets placed by a script
    // without corners.
    std::array<glm::vec2, 4> corners{};
};

}  // namespace tracking
