#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/model/Mesh.h"

namespace engine {

// The mesh shown at its object's transform (drawn by the renderer).
class MeshComponent : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

private:
    std::shared_ptr<const Mesh> _mesh;
};

}  // namespace engine
