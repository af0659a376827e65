#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A box that stands for its object in touches and ray tests, in the object's local space. A
// collider that is switched off takes part in nothing; the AR tracking switches a model's
// colliders with its renderers.
class Collider : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    Vector3 Center() const { return _center; }
    Vector3 Size() const { return _size; }
    void SetBox(Vector3 center, Vector3 size) {
        _center = center;
        _size = size;
    }

private:
    bool _enabled = true;
    Vector3 _center{0.0f};
    Vector3 _size{1.0f};
};

}  // namespace engine
