#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // stored w, x, y, z; constructed as Quaternion(w, x, y, z)
using Matrix4 = glm::mat4;

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Color&) const = default;
};

// A rectangle in screen pixels: origin at the top-left corner of the screen, y growing downwards.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

inline const Quaternion IDENTITY_ROTATION{1.0f, 0.0f, 0.0f, 0.0f};

// Euler angles in degrees, applied about Z, then X, then Y (roll, pitch, yaw), the convention of
// the app's editor values.
Quaternion EulerToQuaternion(Vector3 eulerDegrees);
// The inverse, each angle in [0, 360).
Vector3 QuaternionToEuler(Quaternion q);
Quaternion AngleAxis(float degrees, Vector3 axis);
// Angle between two rotations, in degrees [0, 180].
float AngleBetween(Quaternion a, Quaternion b);

}  // namespace engine
