#pragma once

#include <cstddef>

#include "engine/Math.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

// Position, rotation and scale of a scene object relative to its parent. Every scene object has
// exactly one; the parent/children tree lives on the scene object.
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}

    // [SECTION] local values
    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }
    // Degrees, each in [0, 360).
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);

    // [SECTION] world values
    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const;
    Matrix4 LocalToWorld() const;

    // Turns by `degrees` about `axis`: in Space::Self the axis is in the object's own frame
    // (rotation = rotation * turn), in Space::World in the world's.
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);

    // [SECTION] tree
    Transform* Parent() const;
    size_t ChildCount() const;
    Transform* GetChild(size_t index) const;
    SceneObject& Object() const { return _owner; }

private:
    SceneObject& _owner;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = IDENTITY_ROTATION;
    Vector3 _localScale{1.0f};
};

}  // namespace engine
