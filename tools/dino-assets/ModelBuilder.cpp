#include "ModelBuilder.h"

#include <tiny_gltf.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace dinoassets {

namespace {

constexpr int GL_ARRAY_BUFFER = 34962;
constexpr int GL_FLOAT = 5126;
constexpr int GL_TRIANGLES = 4;

// Appends `values` to the buffer as a vec3 float accessor and returns the accessor's index.
int AddVec3Accessor(tinygltf::Model& model, const std::vector<glm::vec3>& values, bool withBounds) {
    tinygltf::Buffer& buffer = model.buffers[0];
    size_t offset = buffer.data.size();
    buffer.data.resize(offset + values.size() * sizeof(float) * 3);
    unsigned char* out = buffer.data.data() + offset;
    for (const glm::vec3& v : values) {
        float xyz[3] = {v.x, v.y, v.z};
        std::memcpy(out, xyz, sizeof(xyz));
        out += sizeof(xyz);
    }

    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = values.size() * sizeof(float) * 3;
    view.target = GL_ARRAY_BUFFER;
    model.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    accessor.byteOffset = 0;
    accessor.componentType = GL_FLOAT;
    accessor.count = values.size();
    accessor.type = TINYGLTF_TYPE_VEC3;
    if (withBounds) {
        glm::vec3 low(std::numeric_limits<float>::max());
        glm::vec3 high(std::numeric_limits<float>::lowest());
        for (const glm::vec3& v : values) {
            low = glm::min(low, v);
            high = glm::max(high, v);
        }
        accessor.minValues = {low.x, low.y, low.z};
        accessor.maxValues = {high.x, high.y, high.z};
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
}

}  // namespace

ModelBuilder::ModelBuilder(std::string rootName) {
    Node root;
    root.name = std::move(rootName);
    _nodes.push_back(std::move(root));
}

int ModelBuilder::AddMaterial(const std::string& name, glm::vec3 colour, float roughness) {
    _materials.push_back({name, colour, roughness});
    return static_cast<int>(_materials.size()) - 1;
}

int ModelBuilder::AddPart(const std::string& name, int parent, glm::vec3 joint) {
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
    for (int node = Find(name); node > 0; node = _nodes[node].parent) {
        path = path.empty() ? _nodes[node].name : _nodes[node].name + "/" + path;
    }
    return path;
}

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

void ModelBuilder::CollectBounds(int node, glm::vec3 origin, glm::vec3& low,
                                 glm::vec3& high) const {
    const Node& n = _nodes[node];
    glm::vec3 here = origin + n.translation;
    for (const auto& [material, primitive] : n.mesh.Primitives()) {
        for (const glm::vec3& p : primitive.positions) {
            low = glm::min(low, here + p);
            high = glm::max(high, here + p);
        }
    }
    for (int child : n.children) {
        CollectBounds(child, here, low, high);
    }
}

void ModelBuilder::Bounds(glm::vec3& low, glm::vec3& high, int under) const {
    low = glm::vec3(std::numeric_limits<float>::max());
    high = glm::vec3(std::numeric_limits<float>::lowest());
    glm::vec3 origin = under > 0 ? JointPosition(_nodes[under].parent) : glm::vec3(0.0f);
    CollectBounds(under, origin, low, high);
}

size_t ModelBuilder::TriangleCount() const {
    size_t count = 0;
    for (const Node& node : _nodes) {
        count += node.mesh.TriangleCount();
    }
    return count;
}

void ModelBuilder::Normalize(float length, const std::vector<std::string>& feet) {
    glm::vec3 low;
    glm::vec3 high;
    Bounds(low, high);
    float factor = length / (high.z - low.z);
    for (Node& node : _nodes) {
        node.translation *= factor;
        node.mesh.Scale(factor);
    }
    Bounds(low, high);
    glm::vec3 footLow(std::numeric_limits<float>::max());
    glm::vec3 footHigh(std::numeric_limits<float>::lowest());
    for (const std::string& foot : feet) {
        glm::vec3 a;
        glm::vec3 b;
        Bounds(a, b, Find(foot));
        footLow = glm::min(footLow, a);
        footHigh = glm::max(footHigh, b);
    }
    glm::vec3 centre = 0.5f * (footLow + footHigh);
    glm::vec3 shift(-centre.x, -low.y, -centre.z);
    for (int child : _nodes[0].children) {
        _nodes[child].translation += shift;
    }
}

bool ModelBuilder::WriteGltf(const std::string& path, std::string& error) const {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "morvanta dino-assets";
    model.buffers.emplace_back();

    for (const Material& m : _materials) {
        tinygltf::Material material;
        material.name = m.name;
        material.pbrMetallicRoughness.baseColorFactor = {m.colour.r, m.colour.g, m.colour.b, 1.0};
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = m.roughness;
        model.materials.push_back(material);
    }

    for (const Node& n : _nodes) {
        tinygltf::Node node;
        node.name = n.name;
        if (n.translation != glm::vec3(0.0f)) {
            node.translation = {n.translation.x, n.translation.y, n.translation.z};
        }
        node.children = n.children;
        if (!n.mesh.Empty()) {
            tinygltf::Mesh mesh;
            mesh.name = n.name;
            for (const auto& [material, primitive] : n.mesh.Primitives()) {
                tinygltf::Primitive p;
                p.attributes["POSITION"] = AddVec3Accessor(model, primitive.positions, true);
                p.attributes["NORMAL"] = AddVec3Accessor(model, primitive.normals, false);
                p.material = material;
                p.mode = GL_TRIANGLES;
                mesh.primitives.push_back(p);
            }
            model.meshes.push_back(mesh);
            node.mesh = static_cast<int>(model.meshes.size()) - 1;
        }
        model.nodes.push_back(node);
    }

    tinygltf::Scene scene;
    scene.name = RootName();
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToFile(&model, path, true, true, true, false)) {
        error = "cannot write " + path + ": check that its folder exists and is writable";
        return false;
    }
    return true;
}

}  // namespace dinoassets
