/*
 * Converts between Euler angles in degrees and quaternions, and measures the angle between
 * rotations. Both directions share one order, yaw * pitch * roll, so a change to one needs the
 * same change in the other.
 */
#include "engine/Math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    // Rounding noise such as -0.0001 would become 359.9999; it is snapped to 0.
    if (d >= 359.9995f) {
        d = 0.0f;
    }
    return d;
}

}  // namespace

Quaternion AngleAxis(float degrees, Vector3 axis) {
    // The axis may have any length except zero, which cannot be normalized.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion EulerToQuaternion(Vector3 e) {
    // q = yaw(Y) * pitch(X) * roll(Z): roll applied first.
    return AngleAxis(e.y, {0, 1, 0}) * AngleAxis(e.x, {1, 0, 0}) * AngleAxis(e.z, {0, 0, 1});
}

Vector3 QuaternionToEuler(Quaternion q) {
    q = glm::normalize(q);
    glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; column-major: m[col][row].
    float sinPitch = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sinPitch = std::fmax(-1.0f, std::fmin(1.0f, sinPitch));
    float pitch = std::asin(sinPitch);
    float yaw = 0.0f;
    float roll = 0.0f;
    // The limit corresponds to a pitch of about 89.74 degrees.
    if (std::fabs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

float AngleBetween(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::fmin(1.0f, d);
    return glm::degrees(2.0f * std::acos(d));
}

}  // namespace engine
