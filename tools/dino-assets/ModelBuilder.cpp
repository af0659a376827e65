/*
 * Keeps a tree of joints that have only translations, and turns the body tied to them into a
 * placed mesh and then a glTF file. A node's index in the list is its identity throughout:
 * parents, the mesh's bone numbers and the written node order all rely on it, so nodes are
 * appended and never reordered. Joints are added first, because shapes are placed from joint
 * positions and refer to nodes by index. Finish then builds, scales and moves the mesh and the
 * joints together, and WriteGltf serialises that result without changing it.
 */
#include "ModelBuilder.h"
#include "engine/OutputFile.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace dinoassets {

namespace {

constexpr int GL_ARRAY_BUFFER = 34962;
constexpr int GL_ELEMENT_ARRAY_BUFFER = 34963;
constexpr int GL_TRIANGLES = 4;

// Appends `bytes` to the buffer (kept 4-byte aligned) as one view and one accessor over it, and
// returns the accessor's index.
int AddAccessor(tinygltf::Model& model, const void* bytes, size_t size, size_t count,
                int componentType, int type, int target, bool normalized = false) {
    tinygltf::Buffer& buffer = model.buffers[0];
    size_t offset = buffer.data.size();
    buffer.data.resize(offset + size);
    std::memcpy(buffer.data.data() + offset, bytes, size);
    // Padding goes after the data, so the next append starts on a multiple of 4. The view keeps
    // the unpadded size: 7 bytes grow the buffer by 8 but give a byteLength of 7.
    while (buffer.data.size() % 4 != 0) {
        buffer.data.push_back(0);
    }
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = size;
    view.target = target;
    model.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    accessor.componentType = componentType;
    accessor.count = count;
    accessor.type = type;
    accessor.normalized = normalized;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
}

}  // namespace

// The root is node 0 with parent -1 and no translation, which is what ends the parent walks in
// PathOf and JointPosition.
ModelBuilder::ModelBuilder(std::string rootName) {
    Node root;
    root.name = std::move(rootName);
    _nodes.push_back(std::move(root));
}

int ModelBuilder::AddPart(const std::string& name, int parent, glm::vec3 joint) {
    // Find and PathOf look nodes up by name alone, so a repeated name, the root's included, is
    // refused.
    for (const Node& node : _nodes) {
        if (node.name == name) {
            throw std::logic_error("part name used twice: " + name);
        }
    }
    Node node;
    node.name = name;
    node.parent = parent;
    node.translation = joint;
    _nodes.push_back(std::move(node));
    int index = static_cast<int>(_nodes.size()) - 1;
    _nodes.at(parent).children.push_back(index);
    return index;
}

int ModelBuilder::Find(const std::string& name) const {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (_nodes[i].name == name) {
            return static_cast<int>(i);
        }
    }
    throw std::logic_error("no part named " + name + " in " + RootName());
}

std::string ModelBuilder::PathOf(const std::string& name) const {
    std::string path;
    // Walks from the node up to the root, putting each name in front, and stops before node 0.
    // Neck under Spine under Hips gives "Hips/Spine/Neck"; the root itself gives an empty path.
    for (int node = Find(name); node > 0; node = _nodes[node].parent) {
        path = path.empty() ? _nodes[node].name : _nodes[node].name + "/" + path;
    }
    return path;
}

// Adding up translations is enough only because no node has a rest rotation or scale. A joint at
// (0, 0, 0.4) below one at (0, 2.55, 0) lies at (0, 2.55, 0.4).
glm::vec3 ModelBuilder::JointPosition(int node) const {
    glm::vec3 position(0.0f);
    for (; node >= 0; node = _nodes[node].parent) {
        position += _nodes[node].translation;
    }
    return position;
}

glm::vec3 ModelBuilder::JointPosition(const std::string& name) const {
    return JointPosition(Find(name));
}

// Call this once, after the last shape is added: the joints are rescaled in place while the body
// keeps its original units, so later shapes or a second call would no longer match them.
void ModelBuilder::Finish(float cell, float thinFraction, const SkinnedBody::Painter& paint,
                          float length, const std::vector<std::string>& feet) {
    // Built before any scaling, because the shapes, the cell and the painter's positions are all
    // in the original units.
    _mesh = _body.Build(cell, thinFraction, paint);
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (const glm::vec3& p : _mesh.positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Needs a mesh with some extent along z. A length of 1 over an extent of 16 gives a factor of
    // 0.0625.
    float factor = length / (high.z - low.z);
    for (Node& node : _nodes) {
        node.translation *= factor;
    }
    for (glm::vec3& p : _mesh.positions) {
        p *= factor;
    }
    low *= factor;
    std::vector<int> footNodes;
    for (const std::string& foot : feet) {
        footNodes.push_back(Find(foot));
    }
    glm::vec3 footLow(std::numeric_limits<float>::max());
    glm::vec3 footHigh(std::numeric_limits<float>::lowest());
    for (size_t v = 0; v < _mesh.positions.size(); ++v) {
        for (int foot : footNodes) {
            // Bones hold node indices, so they compare directly with Find's result. Asking for
            // more than half the weight in the first slot leaves out vertices that mostly follow
            // another bone.
            if (_mesh.bones[v][0] == foot && _mesh.weights[v][0] > 0.5f) {
                footLow = glm::min(footLow, _mesh.positions[v]);
                footHigh = glm::max(footHigh, _mesh.positions[v]);
            }
        }
    }
    // The middle of the footprint's box, not an average, so densely meshed areas do not pull it.
    // With no matching vertex the two extremes cancel to 0 and the model moves only in y.
    glm::vec3 centre = 0.5f * (footLow + footHigh);
    glm::vec3 shift(-centre.x, -low.y, -centre.z);
    // Only the root's children move, as deeper joints inherit the shift through their parents;
    // shifting every node would add it again at each level.
    for (int child : _nodes[0].children) {
        _nodes[child].translation += shift;
    }
    for (glm::vec3& p : _mesh.positions) {
        p += shift;
    }
}

bool ModelBuilder::WriteGltf(const std::string& path, std::string& error) const {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "morvanta dino-assets";
    model.buffers.emplace_back();

    tinygltf::Material material;
    material.name = RootName() + "Skin";
    material.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 0.8;
    model.materials.push_back(material);

    // Nodes are written in list order, so child and joint indices carry over unchanged.
    for (const Node& n : _nodes) {
        tinygltf::Node node;
        node.name = n.name;
        if (n.translation != glm::vec3(0.0f)) {
            node.translation = {n.translation.x, n.translation.y, n.translation.z};
        }
        node.children = n.children;
        model.nodes.push_back(node);
    }

    // [SECTION] the body mesh
    const SkinnedMesh& m = _mesh;
    const size_t count = m.positions.size();
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<uint8_t> colours;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    // glTF requires the bounds of POSITION, so they are gathered while the vertices are copied.
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t v = 0; v < count; ++v) {
        positions.insert(positions.end(), {m.positions[v].x, m.positions[v].y, m.positions[v].z});
        normals.insert(normals.end(), {m.normals[v].x, m.normals[v].y, m.normals[v].z});
        low = glm::min(low, m.positions[v]);
        high = glm::max(high, m.positions[v]);
        colours.insert(colours.end(),
                       {byte(m.colours[v].r), byte(m.colours[v].g), byte(m.colours[v].b), 255});
        // Slots without weight name joint 0, whatever bone number they hold. A weighted bone must
        // be a node from 1 to 256: the root would give -1, and joints are stored as bytes.
        for (int k = 0; k < 4; ++k) {
            // joint k of the skin is node k + 1 (every node but the root)
            int bone = m.weights[v][k] > 0.0f ? m.bones[v][static_cast<size_t>(k)] - 1 : 0;
            joints.push_back(static_cast<uint8_t>(bone));
            weights.push_back(m.weights[v][k]);
        }
    }
    tinygltf::Primitive p;
    p.attributes["POSITION"] =
        AddAccessor(model, positions.data(), positions.size() * 4, count,
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, GL_ARRAY_BUFFER);
    // Must directly follow the POSITION accessor, since back() is whichever was added last.
    model.accessors.back().minValues = {low.x, low.y, low.z};
    model.accessors.back().maxValues = {high.x, high.y, high.z};
    p.attributes["NORMAL"] =
        AddAccessor(model, normals.data(), normals.size() * 4, count, TINYGLTF_COMPONENT_TYPE_FLOAT,
                    TINYGLTF_TYPE_VEC3, GL_ARRAY_BUFFER);
    // Normalised, so a stored 255 is read as 1.0.
    p.attributes["COLOR_0"] = AddAccessor(model, colours.data(), colours.size(), count,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4,
                                          GL_ARRAY_BUFFER, true);
    p.attributes["JOINTS_0"] =
        AddAccessor(model, joints.data(), joints.size(), count,
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, GL_ARRAY_BUFFER);
    p.attributes["WEIGHTS_0"] =
        AddAccessor(model, weights.data(), weights.size() * 4, count, TINYGLTF_COMPONENT_TYPE_FLOAT,
                    TINYGLTF_TYPE_VEC4, GL_ARRAY_BUFFER);
    p.indices = AddAccessor(model, m.indices.data(), m.indices.size() * 4, m.indices.size(),
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                            GL_ELEMENT_ARRAY_BUFFER);
    p.material = 0;
    p.mode = GL_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.name = RootName() + "Body";
    mesh.primitives.push_back(p);
    model.meshes.push_back(mesh);

    // [SECTION] the skin: every joint node, with the inverse of its rest placement
    tinygltf::Skin skin;
    skin.name = RootName() + "Skeleton";
    std::vector<float> inverseBinds;
    for (size_t i = 1; i < _nodes.size(); ++i) {
        skin.joints.push_back(static_cast<int>(i));
        glm::vec3 at = JointPosition(static_cast<int>(i));
        // Matrices are column by column, so the translation is in the last four numbers. With no
        // rotation the inverse is just the negated position: a joint at (0, 0.5, 0) ends in 0,
        // -0.5, 0, 1.
        inverseBinds.insert(inverseBinds.end(),
                            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at.x, -at.y, -at.z, 1});
    }
    skin.skeleton = _nodes[0].children.empty() ? -1 : _nodes[0].children.front();
    skin.inverseBindMatrices =
        AddAccessor(model, inverseBinds.data(), inverseBinds.size() * 4, skin.joints.size(),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, -1);
    // Matrices are neither vertex nor index data, so their view gets 0, tinygltf's value for no
    // target.
    model.bufferViews.back().target = 0;
    model.skins.push_back(skin);

    tinygltf::Node body;
    body.name = RootName() + "Body";
    body.mesh = 0;
    body.skin = 0;
    // Appended after every joint so their indices stay valid. It exists only in the written model
    // and does not appear in Nodes().
    model.nodes.push_back(body);
    model.nodes[0].children.push_back(static_cast<int>(model.nodes.size()) - 1);

    tinygltf::Scene scene;
    scene.name = RootName();
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::string why;
    if (!engine::OutputFile::WriteByName(
            path,
            [&](const std::filesystem::path& temporary, std::string& reason) {
                // Set beforehand because the writer's result here is only true or false.
                reason = "the glTF writer failed";
                // The flags embed images and buffers, indent the JSON and choose text over binary.
                return writer.WriteGltfSceneToFile(&model, temporary.string(), true, true, true,
                                                   false);
            },
            why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace dinoassets
