#include "engine/model/ModelAsset.h"

#include <tiny_gltf.h>

#include <cstring>
#include <stdexcept>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/model/MeshComponent.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Problem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Str(size_t i) {
    return std::to_string(i);
}

// [SECTION] accessors

// The bytes of element `i` of an accessor, bounds-checked against its buffer.
class AccessorView {
public:
    AccessorView(const tinygltf::Model& model, int index, const std::string& what) {
        if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
            throw Problem(what + " names accessor " + std::to_string(index) +
                          ", which is not there");
        }
        const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
        _accessor = &a;
        if (a.sparse.isSparse) {
            throw Problem(what + " uses a sparse accessor, which this loader does not read");
        }
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size()) {
            throw Problem(what + " has no buffer view");
        }
        const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
            throw Problem(what + ": its buffer view names no buffer");
        }
        const std::vector<unsigned char>& data =
            model.buffers[static_cast<size_t>(view.buffer)].data;
        int stride = a.ByteStride(view);
        int elementSize =
            tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType)) *
            tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (stride <= 0 || elementSize <= 0) {
            throw Problem(what + " has an unknown component type or layout");
        }
        _stride = static_cast<size_t>(stride);
        _start = view.byteOffset + a.byteOffset;
        size_t end = a.count == 0
                         ? _start
                         : _start + _stride * (a.count - 1) + static_cast<size_t>(elementSize);
        if (end > data.size() || end > view.byteOffset + view.byteLength) {
            throw Problem(what + " reaches past the end of its buffer (" + Str(end) + " of " +
                          Str(std::min(data.size(), view.byteOffset + view.byteLength)) +
                          " bytes)");
        }
        _data = data.data();
    }

    const tinygltf::Accessor& Accessor() const { return *_accessor; }
    size_t Count() const { return _accessor->count; }
    const unsigned char* Element(size_t i) const { return _data + _start + i * _stride; }

private:
    const tinygltf::Accessor* _accessor = nullptr;
    const unsigned char* _data = nullptr;
    size_t _start = 0;
    size_t _stride = 0;
};

std::vector<Vector3> ReadVec3(const tinygltf::Model& model, int index, const std::string& what) {
    AccessorView view(model, index, what);
    if (view.Accessor().componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
        view.Accessor().type != TINYGLTF_TYPE_VEC3) {
        throw Problem(what + " is not made of three floats a vertex");
    }
    std::vector<Vector3> out(view.Count());
    for (size_t i = 0; i < out.size(); ++i) {
        std::memcpy(&out[i], view.Element(i), sizeof(float) * 3);
    }
    return out;
}

std::vector<uint32_t> ReadIndices(const tinygltf::Model& model, int index,
                                  const std::string& what) {
    AccessorView view(model, index, what);
    if (view.Accessor().type != TINYGLTF_TYPE_SCALAR) {
        throw Problem(what + " are not scalars");
    }
    std::vector<uint32_t> out(view.Count());
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char* p = view.Element(i);
        switch (view.Accessor().componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                out[i] = *p;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, sizeof v);
                out[i] = v;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                std::memcpy(&out[i], p, sizeof(uint32_t));
                break;
            default:
                throw Problem(what + " are not unsigned integers");
        }
    }
    return out;
}

// Smooth normals from the triangles, for meshes that come without them.
std::vector<Vector3> ComputeNormals(const Mesh::Primitive& p) {
    std::vector<Vector3> normals(p.positions.size(), Vector3(0.0f));
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const Vector3& a = p.positions[p.indices[t]];
        const Vector3& b = p.positions[p.indices[t + 1]];
        const Vector3& c = p.positions[p.indices[t + 2]];
        Vector3 n = glm::cross(b - a, c - a);  // area-weighted
        for (size_t k = 0; k < 3; ++k) {
            normals[p.indices[t + k]] += n;
        }
    }
    for (Vector3& n : normals) {
        float len = glm::length(n);
        n = len > 0.0f ? n / len : Vector3(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

// [SECTION] meshes and nodes

std::shared_ptr<const Mesh> ReadMesh(const tinygltf::Model& model, size_t meshIndex) {
    const tinygltf::Mesh& mesh = model.meshes[meshIndex];
    std::string meshName = mesh.name.empty() ? "Mesh" + Str(meshIndex) : mesh.name;
    std::vector<Mesh::Primitive> primitives;
    for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
        const tinygltf::Primitive& source = mesh.primitives[pi];
        std::string what = "mesh '" + meshName + "' primitive " + Str(pi);
        if (source.mode != TINYGLTF_MODE_TRIANGLES && source.mode != -1) {
            throw Problem(what + " is not made of triangles (mode " + std::to_string(source.mode) +
                          ")");
        }
        Mesh::Primitive p;
        auto position = source.attributes.find("POSITION");
        if (position == source.attributes.end()) {
            throw Problem(what + " has no POSITION");
        }
        p.positions = ReadVec3(model, position->second, what + " POSITION");
        if (source.indices >= 0) {
            p.indices = ReadIndices(model, source.indices, what + " indices");
        } else {
            for (size_t i = 0; i < p.positions.size(); ++i) {
                p.indices.push_back(static_cast<uint32_t>(i));
            }
        }
        if (p.indices.size() % 3 != 0) {
            throw Problem(what + " has " + Str(p.indices.size()) + " indices, not whole triangles");
        }
        for (uint32_t index : p.indices) {
            if (index >= p.positions.size()) {
                throw Problem(what + " has index " + std::to_string(index) + " past its " +
                              Str(p.positions.size()) + " vertices");
            }
        }
        auto normal = source.attributes.find("NORMAL");
        if (normal != source.attributes.end()) {
            p.normals = ReadVec3(model, normal->second, what + " NORMAL");
            if (p.normals.size() != p.positions.size()) {
                throw Problem(what + " has " + Str(p.normals.size()) + " normals for " +
                              Str(p.positions.size()) + " vertices");
            }
        } else {
            p.normals = ComputeNormals(p);
        }
        if (source.material >= 0) {
            if (static_cast<size_t>(source.material) >= model.materials.size()) {
                throw Problem(what + " names material " + std::to_string(source.material) +
                              ", which is not there");
            }
            const auto& factor = model.materials[static_cast<size_t>(source.material)]
                                     .pbrMetallicRoughness.baseColorFactor;
            if (factor.size() == 4) {
                p.baseColor = {static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                               static_cast<float>(factor[2]), static_cast<float>(factor[3])};
            }
        }
        primitives.push_back(std::move(p));
    }
    return std::make_shared<Mesh>(meshName, std::move(primitives));
}

ModelAsset::Node ReadNode(const tinygltf::Model& model, size_t index) {
    const tinygltf::Node& source = model.nodes[index];
    ModelAsset::Node node;
    node.name = source.name.empty() ? "Node" + Str(index) : source.name;
    if (source.matrix.size() == 16) {
        Matrix4 m(1.0f);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                m[c][r] = static_cast<float>(source.matrix[static_cast<size_t>(c * 4 + r)]);
            }
        }
        Vector3 skew;
        Vector4 perspective;
        if (!glm::decompose(m, node.scale, node.rotation, node.translation, skew, perspective)) {
            throw Problem("node '" + node.name + "' has a matrix that is not a transform");
        }
        node.rotation = glm::normalize(node.rotation);
    } else {
        if (source.translation.size() == 3) {
            node.translation = {static_cast<float>(source.translation[0]),
                                static_cast<float>(source.translation[1]),
                                static_cast<float>(source.translation[2])};
        }
        if (source.rotation.size() == 4) {
            node.rotation = glm::normalize(Quaternion(
                static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2])));
        }
        if (source.scale.size() == 3) {
            node.scale = {static_cast<float>(source.scale[0]), static_cast<float>(source.scale[1]),
                          static_cast<float>(source.scale[2])};
        }
    }
    if (source.mesh >= static_cast<int>(model.meshes.size())) {
        throw Problem("node '" + node.name + "' names mesh " + std::to_string(source.mesh) +
                      ", which is not there");
    }
    node.mesh = source.mesh < 0 ? -1 : source.mesh;
    for (int child : source.children) {
        if (child < 0 || static_cast<size_t>(child) >= model.nodes.size()) {
            throw Problem("node '" + node.name + "' names child " + std::to_string(child) +
                          ", which is not there");
        }
        node.children.push_back(child);
    }
    return node;
}

// We use no textures: images are left undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    return true;
}

}  // namespace

// [SECTION] loading

std::shared_ptr<const ModelAsset> ModelAsset::Load(const fs::path& file, std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(SkipImage, nullptr);
    tinygltf::Model model;
    std::string err;
    std::string warn;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = file.string() + ": cannot be read (no such file)";
        return nullptr;
    }
    bool binary = file.extension() == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                     : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) {
            err.pop_back();
        }
        error = file.string() + ": is not a readable glTF file (" +
                (err.empty() ? std::string("no detail") : err) + ")";
        return nullptr;
    }
    auto asset = std::make_shared<ModelAsset>();
    asset->_name = file.stem().string();
    asset->_source = file.string();
    try {
        for (size_t i = 0; i < model.meshes.size(); ++i) {
            asset->_meshes.push_back(ReadMesh(model, i));
        }
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            asset->_nodes.push_back(ReadNode(model, i));
        }
        // Roots: the default scene's (or the first scene's) nodes, else every node no other
        // node names as a child.
        std::vector<int> parents(model.nodes.size(), 0);
        for (const Node& n : asset->_nodes) {
            for (int c : n.children) {
                ++parents[static_cast<size_t>(c)];
            }
        }
        int sceneIndex =
            model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
        if (sceneIndex >= static_cast<int>(model.scenes.size())) {
            throw Problem("its default scene " + std::to_string(sceneIndex) + " is not there");
        }
        if (sceneIndex >= 0) {
            for (int n : model.scenes[static_cast<size_t>(sceneIndex)].nodes) {
                if (n < 0 || static_cast<size_t>(n) >= model.nodes.size()) {
                    throw Problem("its scene names node " + std::to_string(n) +
                                  ", which is not there");
                }
                asset->_roots.push_back(n);
            }
        } else {
            for (size_t i = 0; i < parents.size(); ++i) {
                if (parents[i] == 0) {
                    asset->_roots.push_back(static_cast<int>(i));
                }
            }
        }
        if (asset->_roots.empty()) {
            throw Problem("has no nodes to show");
        }
        // The hierarchy must be a tree: no node reached twice (which a cycle would also do).
        std::vector<bool> seen(model.nodes.size(), false);
        std::vector<int> pending = asset->_roots;
        while (!pending.empty()) {
            int n = pending.back();
            pending.pop_back();
            if (seen[static_cast<size_t>(n)]) {
                throw Problem("node '" + asset->_nodes[static_cast<size_t>(n)].name +
                              "' is reached twice in the node hierarchy (it is not a tree)");
            }
            seen[static_cast<size_t>(n)] = true;
            for (int c : asset->_nodes[static_cast<size_t>(n)].children) {
                pending.push_back(c);
            }
        }
    } catch (const std::exception& e) {
        error = file.string() + ": " + e.what();
        return nullptr;
    }
    return asset;
}

// [SECTION] instantiation

void ModelAsset::Build(const Node& node, SceneObject& object) const {
    Transform& t = object.GetTransform();
    t.SetLocalPosition(node.translation);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    if (node.mesh >= 0) {
        object.AddComponent<MeshComponent>().SetMesh(_meshes[static_cast<size_t>(node.mesh)]);
    }
    for (int c : node.children) {
        const Node& child = _nodes[static_cast<size_t>(c)];
        Build(child, object.CreateChild(child.name));
    }
}

SceneObject& ModelAsset::Instantiate(Scene& scene, SceneObject* parent) const {
    auto create = [&](const std::string& name) -> SceneObject& {
        return parent ? parent->CreateChild(name) : scene.CreateObject(name);
    };
    if (_roots.size() == 1) {
        const Node& root = _nodes[static_cast<size_t>(_roots.front())];
        SceneObject& object = create(root.name);
        Build(root, object);
        return object;
    }
    SceneObject& holder = create(_name);
    for (int r : _roots) {
        const Node& root = _nodes[static_cast<size_t>(r)];
        Build(root, holder.CreateChild(root.name));
    }
    return holder;
}

}  // namespace engine
