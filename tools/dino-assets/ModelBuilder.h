#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "SkinnedBody.h"

namespace dinoassets {

// A model of one skinned body on a tree of joints: a root node at the origin (named after the
// model), a tree of joint nodes below it, each placed at its joint in its parent's frame with no
// rest rotation (so a clip's rotation of a joint is its turn about that joint), and one node
// "<root>Body" beside them carrying the body's mesh and its skin (every joint node, in node
// order). Written as glTF 2.0 with the buffer embedded: POSITION, NORMAL, COLOR_0 (normalised
// bytes), JOINTS_0 (bytes), WEIGHTS_0 (floats), one white material.
class ModelBuilder {
public:
    struct Node {
        std::string name;
        int parent = -1;
        glm::vec3 translation{0.0f};
        std::vector<int> children;
    };

    explicit ModelBuilder(std::string rootName);

    // [SECTION] building
    // Adds a joint below `parent` (0 is the root) at `joint` in the parent's frame.
    int AddPart(const std::string& name, int parent, glm::vec3 joint);
    // The same, with the joint given where it lies in the model's frame.
    int AddJoint(const std::string& name, int parent, glm::vec3 at) {
        return AddPart(name, parent, at - JointPosition(parent));
    }
    // Where a point given in a joint's frame (rest pose) lies in the model's frame.
    glm::vec3 At(int node, glm::vec3 local) const { return JointPosition(node) + local; }
    SkinnedBody& Body() { return _body; }

    // Turns the body into its mesh (a grid of `cell`, in the model's units so far, `thinFraction`
    // of that across) painted by
    // `paint`, scales the model uniformly to `length` along z, then moves it so that its lowest
    // point is at y = 0 and the footprint of the vertices that follow `feet` most is centred on
    // the origin.
    void Finish(float cell, float thinFraction, const SkinnedBody::Painter& paint, float length,
                const std::vector<std::string>& feet);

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
    glm::vec3 JointPosition(int node) const;
    const SkinnedMesh& Mesh() const { return _mesh; }

    // [SECTION] output
    // Writes the model as glTF 2.0 with an embedded buffer; false with `error` set on failure.
    bool WriteGltf(const std::string& path, std::string& error) const;

private:
    std::vector<Node> _nodes;
    SkinnedBody _body;
    SkinnedMesh _mesh;
};

}  // namespace dinoassets
