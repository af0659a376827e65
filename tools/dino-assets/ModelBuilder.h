#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "MeshBuilder.h"

namespace dinoassets {

// A model built of jointed parts: a root node at the origin (named after the model, no mesh) and
// a tree of parts, each a node placed at its joint in its parent's frame with its own mesh in its
// own frame. Parts carry no rest rotation, so a clip's rotation of a part is its turn about its
// joint. Written as glTF 2.0 with the buffer embedded.
class ModelBuilder {
public:
    struct Material {
        std::string name;
        glm::vec3 colour{1.0f};
        float roughness = 0.85f;
    };
    struct Node {
        std::string name;
        int parent = -1;
        glm::vec3 translation{0.0f};
        MeshBuilder mesh;
        std::vector<int> children;
    };

    explicit ModelBuilder(std::string rootName);

    // [SECTION] building
    int AddMaterial(const std::string& name, glm::vec3 colour, float roughness = 0.85f);
    // Adds a part below `parent` (0 is the root) with its joint at `joint` in the parent's frame.
    int AddPart(const std::string& name, int parent, glm::vec3 joint);
    MeshBuilder& Mesh(int node) { return _nodes.at(node).mesh; }

    // Scales the model uniformly to `length` along z, then moves it (through the root's children)
    // so that its lowest point is at y = 0 and the footprint of `feet` is centred on the origin.
    void Normalize(float length, const std::vector<std::string>& feet);

    // [SECTION] queries
    const std::string& RootName() const { return _nodes[0].name; }
    const std::vector<Node>& Nodes() const { return _nodes; }
    // Index of the node called `name`; throws when there is none.
    int Find(const std::string& name) const;
    // The node's path below the root: the names from the root's child down to it, joined by '/'.
    std::string PathOf(const std::string& name) const;
    glm::vec3 Translation(const std::string& name) const { return _nodes[Find(name)].translation; }
    // Position of the node's joint in the model's frame (rest pose).
    glm::vec3 JointPosition(const std::string& name) const;
    // Bounds of every vertex in the model's frame; of one subtree when `under` is given.
    void Bounds(glm::vec3& low, glm::vec3& high, int under = 0) const;
    size_t TriangleCount() const;

    // [SECTION] output
    // Writes the model as glTF 2.0 with an embedded buffer; false with `error` set on failure.
    bool WriteGltf(const std::string& path, std::string& error) const;

private:
    glm::vec3 JointPosition(int node) const;
    void CollectBounds(int node, glm::vec3 origin, glm::vec3& low, glm::vec3& high) const;

    std::vector<Node> _nodes;
    std::vector<Material> _materials;
};

}  // namespace dinoassets
