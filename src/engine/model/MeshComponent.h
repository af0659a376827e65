#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/model/Mesh.h"
#include "engine/model/Skin.h"

namespace engine {

class SceneObject;

// The mesh shown at its object's transform (drawn by the renderer). A renderer that is switched
// off is not drawn; its object stays as it is (the AR tracking shows and hides models this way).
//
// A skinned mesh also holds its skin and the scene objects that play the skin's joints, in the
// skin's joint order (ModelAsset::Instantiate sets both). Each frame the renderer asks for
// JointMatrices() and moves every vertex by them (see Mesh.h); the object's own transform still
// places the result, so the same matrices serve a GPU upload and the CPU SkinPrimitive().
class MeshComponent : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

    // [SECTION] skinning
    const std::shared_ptr<const Skin>& GetSkin() const { return _skin; }
    const std::vector<Ref<SceneObject>>& JointObjects() const { return _jointObjects; }
    // `jointObjects` follows the skin's joint order, one object a joint.
    void SetSkin(std::shared_ptr<const Skin> skin, std::vector<Ref<SceneObject>> jointObjects);
    bool IsSkinned() const { return _skin != nullptr; }
    // One matrix a skin joint, in this object's local frame:
    //   inverse(this object's LocalToWorld) * joint object's LocalToWorld * joint's inverseBind.
    // A joint whose object has been destroyed gives the identity. Empty when not skinned.
    void JointMatrices(std::vector<Matrix4>& out) const;

private:
    std::shared_ptr<const Mesh> _mesh;
    std::shared_ptr<const Skin> _skin;
    std::vector<Ref<SceneObject>> _jointObjects;
    bool _enabled = true;
};

}  // namespace engine
