/*
 * Stores only values relative to the parent and works out world values by walking up the owner's
 * parents on each call. Nothing is cached, so a change to a parent shows in its children at once,
 * at a cost that grows with depth. The world setters go the other way, converting through the
 * parent's inverse.
 */
#include "engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/SceneObject.h"

namespace engine {

void Transform::SetLocalRotation(Quaternion q) {
    _localRotation = glm::normalize(q);
}

Vector3 Transform::LocalEulerAngles() const {
    return QuaternionToEuler(_localRotation);
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    _localRotation = EulerToQuaternion(degrees);
}

Transform* Transform::Parent() const {
    SceneObject* parent = _owner.Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const {
    return _owner.ChildCount();
}

Transform* Transform::GetChild(size_t index) const {
    SceneObject* child = _owner.Child(index);
    return child ? &child->GetTransform() : nullptr;
}

// The rightmost factor acts first: scale, then rotation, then translation, then the parents.
// Unrotated, with scale 2 and position (1, 0, 0), the local point (1, 0, 0) lands at (3, 0, 0).
Matrix4 Transform::LocalToWorld() const {
    Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(Matrix4(1.0f), _localScale);
    Transform* parent = Parent();
    return parent ? parent->LocalToWorld() * local : local;
}

Vector3 Transform::Position() const {
    Transform* parent = Parent();
    if (!parent) {
        return _localPosition;
    }
    return Vector3(parent->LocalToWorld() * Vector4(_localPosition, 1.0f));
}

void Transform::SetPosition(Vector3 world) {
    Transform* parent = Parent();
    if (!parent) {
        _localPosition = world;
        return;
    }
    // The parent's matrix must be invertible, so no ancestor may have a zero scale on any axis.
    _localPosition = Vector3(glm::inverse(parent->LocalToWorld()) * Vector4(world, 1.0f));
}

Quaternion Transform::Rotation() const {
    Transform* parent = Parent();
    return parent ? glm::normalize(parent->Rotation() * _localRotation) : _localRotation;
}

// Solves parent * local = world for the local rotation; scale plays no part.
void Transform::SetRotation(Quaternion world) {
    Transform* parent = Parent();
    _localRotation =
        parent ? glm::normalize(glm::inverse(parent->Rotation()) * world) : glm::normalize(world);
}

Vector3 Transform::EulerAngles() const {
    return QuaternionToEuler(Rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion turn = AngleAxis(degrees, axis);
    if (space == Space::Self) {
        _localRotation = glm::normalize(_localRotation * turn);
    } else {
        // Multiplying on the left turns about the world's axis; SetRotation then converts the
        // result back to a local rotation.
        SetRotation(turn * Rotation());
    }
}

}  // namespace engine
