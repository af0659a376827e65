#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/model/Mesh.h"
#include "engine/model/Skin.h"

namespace engine {

class Scene;
class SceneObject;

// A glTF 2.0 model (.gltf with an embedded or side .bin, or .glb) read with tinygltf: the node
// hierarchy of its default scene with each node's name and translation, rotation and scale, and
// the triangle meshes (positions, normals, indices, base colour, vertex colours) and the skins
// (joints with their inverse bind matrices; per vertex JOINTS_0 and WEIGHTS_0, see Mesh.h).
// Textures and animations in the file are not used: our clips animate the nodes
// (docs/animation-format.md), and a skinned mesh follows the nodes that are its joints.
class ModelAsset {
public:
    struct Node {
        std::string name;
        Vector3 translation{0.0f};
        Quaternion rotation = IDENTITY_ROTATION;
        Vector3 scale{1.0f};
        int mesh = -1;  // index into Meshes(), or -1
        int skin = -1;  // index into Skins(), or -1; only on a node with a mesh
        std::vector<int> children;
    };

    // Null, with `error` set to "<file>: <problem>", when the file cannot be read or holds
    // something this loader cannot use.
    static std::shared_ptr<const ModelAsset> Load(const std::filesystem::path& file,
                                                  std::string& error);

    const std::string& Name() const { return _name; }  // the file name without its extension
    const std::string& Source() const { return _source; }
    const std::vector<Node>& Nodes() const { return _nodes; }
    const std::vector<int>& Roots() const { return _roots; }
    const std::vector<std::shared_ptr<const Mesh>>& Meshes() const { return _meshes; }
    const std::vector<std::shared_ptr<const Skin>>& Skins() const { return _skins; }

    // Builds the node hierarchy as scene objects named after the nodes, with their transforms,
    // and a MeshComponent on each node that has a mesh; a skinned one also gets its skin and the
    // objects of its joints (MeshComponent::SetSkin). A model with one root node returns that
    // node's object; with several, they are put under a new object named after the model. The
    // result is a child of `parent`, or a root of `scene` when `parent` is null.
    SceneObject& Instantiate(Scene& scene, SceneObject* parent = nullptr) const;

private:
    void Build(int node, SceneObject& object, std::vector<SceneObject*>& objects) const;
    void AttachSkins(const std::vector<SceneObject*>& objects) const;

    std::string _name;
    std::string _source;
    std::vector<Node> _nodes;
    std::vector<int> _roots;
    std::vector<std::shared_ptr<const Mesh>> _meshes;
    std::vector<std::shared_ptr<const Skin>> _skins;
};

}  // namespace engine
