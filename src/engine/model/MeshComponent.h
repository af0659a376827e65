#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/model/Mesh.h"

namespace engine {

// The mesh shown at its object's transform (drawn by the renderer). A renderer that is switched
// off is not drawn; its object stays as it is (the AR tracking shows and hides models this way).
class MeshComponent : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

private:
    std::shared_ptr<const Mesh> _mesh;
    bool _enabled = true;
};

}  // namespace engine
