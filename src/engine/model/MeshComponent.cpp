#include "engine/model/MeshComponent.h"

#include <nlohmann/json.hpp>

namespace engine {

void MeshComponent::Inspect(nlohmann::json& p) const {
    p["mesh"] = _mesh ? _mesh->Name() : std::string();
    p["vertices"] = _mesh ? _mesh->VertexCount() : 0u;
    p["triangles"] = _mesh ? _mesh->TriangleCount() : 0u;
    p["enabled"] = _enabled;
}

}  // namespace engine
