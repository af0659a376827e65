/*
 * Reads a glTF file into meshes, skins and nodes that no longer need the parsed model, then builds
 * scene objects from them. Load parses with tinygltf, converts the three kinds in that order,
 * checks the references between them, picks the roots and makes sure the hierarchy is a tree. The
 * readers throw Problem, which Load turns into null and an error text, so a partly filled asset is
 * not returned. Instantiate relies on those checks: Build creates the objects recursively, and
 * AttachSkins binds the skins once the whole tree exists.
 */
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

// Thrown by the readers with a message that names the offending part. Load catches it and puts the
// file name in front, so the messages leave that out.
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
    // Follows the chain from accessor to buffer view to buffer and checks each link before using
    // it. The object keeps pointers into `model`, which must outlive it unchanged. `what` starts
    // every message, so it should name the data as a user would look for it.
    AccessorView(const tinygltf::Model& model, int index, const std::string& what) {
        if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
            throw Problem(what + " names accessor " + std::to_string(index) +
                          ", which is not there");
        }
        const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
        _accessor = &a;
        // A sparse accessor keeps replacement values for some elements elsewhere, so reading its
        // buffer view alone would give wrong data.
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
        // This is the view's own stride, or the packed element size when the view gives none;
        // tinygltf returns -1 for a layout it cannot work out.
        int stride = a.ByteStride(view);
        int elementSize =
            tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType)) *
            tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (stride <= 0 || elementSize <= 0) {
            throw Problem(what + " has an unknown component type or layout");
        }
        _stride = static_cast<size_t>(stride);
        _start = view.byteOffset + a.byteOffset;
        // The last element needs only its own size, not a full stride: ten elements of 12 bytes at
        // stride 32 end 32 * 9 + 12 = 300 bytes after the start, not 320. A count of zero is
        // handled apart because count - 1 would wrap around.
        size_t end = a.count == 0
                         ? _start
                         : _start + _stride * (a.count - 1) + static_cast<size_t>(elementSize);
        // The view's end is tested as well as the buffer's, so an accessor cannot run on into data
        // that belongs to another view.
        if (end > data.size() || end > view.byteOffset + view.byteLength) {
            throw Problem(what + " reaches past the end of its buffer (" + Str(end) + " of " +
                          Str(std::min(data.size(), view.byteOffset + view.byteLength)) +
                          " bytes)");
        }
        _data = data.data();
    }

    const tinygltf::Accessor& Accessor() const { return *_accessor; }
    size_t Count() const { return _accessor->count; }
    // Does no check of its own; callers keep `i` below Count(). `_start` counts from the beginning
    // of the buffer, not of the view.
    const unsigned char* Element(size_t i) const { return _data + _start + i * _stride; }

private:
    const tinygltf::Accessor* _accessor = nullptr;
    const unsigned char* _data = nullptr;
    size_t _start = 0;
    size_t _stride = 0;
};

// Copies one element at a time because the stride may be wider than 12 bytes when attributes are
// interleaved. memcpy also avoids reading floats through a pointer that may not be aligned; it
// relies on Vector3 starting with three contiguous floats.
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

// Widens indices of one, two or four bytes to 32 bits, so the rest of the code deals with a single
// index type. Whether they point at existing vertices is for ReadMesh to check, as the vertex
// count is not known here.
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

// The value of component `c` of element `p` as a float, normalised integers mapped to [0, 1].
float ReadComponent(const unsigned char* p, int componentType, bool normalized, size_t c) {
    // `p` is the start of the element and `c` counts components, so the byte offset depends on the
    // component size. A normalised byte of 51 gives 51 / 255 = 0.2, while the same byte as a joint
    // index stays 51.
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p + c * sizeof(float), sizeof v);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            float v = p[c];
            return normalized ? v / 255.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p + c * sizeof v, sizeof v);
            return normalized ? static_cast<float>(v) / 65535.0f : static_cast<float>(v);
        }
        default:
            // The three readers that call this refuse other component types beforehand, so a new
            // caller must do the same or handle -1.
            return -1.0f;
    }
}

// Floats, or unsigned bytes or shorts normalised to [0, 1]: what colours and weights may be.
bool FloatsOrNormalised(const tinygltf::Accessor& a) {
    // Integers not marked as normalised are refused. That is why the colour and weight readers can
    // pass `true` for `normalized` whatever the type: floats ignore it.
    bool integers = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                    a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    return a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || (integers && a.normalized);
}

// COLOR_0: three or four floats, or normalised unsigned bytes or shorts, a vertex.
std::vector<Color> ReadColors(const tinygltf::Model& model, int index, const std::string& what) {
    AccessorView view(model, index, what);
    const tinygltf::Accessor& a = view.Accessor();
    if ((a.type != TINYGLTF_TYPE_VEC3 && a.type != TINYGLTF_TYPE_VEC4) || !FloatsOrNormalised(a)) {
        throw Problem(what + " is not three or four floats or normalised integers a vertex");
    }
    size_t n = a.type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
    std::vector<Color> out(view.Count());
    for (size_t i = 0; i < out.size(); ++i) {
        // Starting from ones leaves alpha at 1 when the file gives only three components.
        float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (size_t c = 0; c < n; ++c) {
            v[c] = ReadComponent(view.Element(i), a.componentType, true, c);
        }
        out[i] = {v[0], v[1], v[2], v[3]};
    }
    return out;
}

// JOINTS_0: four unsigned bytes or shorts a vertex.
std::vector<JointSet> ReadJoints(const tinygltf::Model& model, int index, const std::string& what) {
    AccessorView view(model, index, what);
    const tinygltf::Accessor& a = view.Accessor();
    if (a.type != TINYGLTF_TYPE_VEC4 ||
        (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)) {
        throw Problem(what + " is not four unsigned bytes or shorts a vertex");
    }
    std::vector<JointSet> out(view.Count());
    for (size_t i = 0; i < out.size(); ++i) {
        for (size_t c = 0; c < 4; ++c) {
            // Indices must not be normalised. The detour through float loses nothing, since a
            // float holds every 16-bit integer exactly.
            out[i][c] =
                static_cast<uint16_t>(ReadComponent(view.Element(i), a.componentType, false, c));
        }
    }
    return out;
}

// WEIGHTS_0: four floats, or normalised unsigned bytes or shorts, a vertex.
std::vector<Vector4> ReadWeights(const tinygltf::Model& model, int index, const std::string& what) {
    AccessorView view(model, index, what);
    const tinygltf::Accessor& a = view.Accessor();
    if (a.type != TINYGLTF_TYPE_VEC4 || !FloatsOrNormalised(a)) {
        throw Problem(what + " is not four floats or normalised integers a vertex");
    }
    std::vector<Vector4> out(view.Count());
    for (size_t i = 0; i < out.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            out[i][c] =
                ReadComponent(view.Element(i), a.componentType, true, static_cast<size_t>(c));
        }
    }
    return out;
}

// Smooth normals from the triangles, for meshes that come without them.
std::vector<Vector3> ComputeNormals(const Mesh::Primitive& p) {
    // Expects indices already checked against the positions, as ReadMesh does before calling. Each
    // triangle adds its cross product to its three corners, so vertices shared between triangles
    // come out smooth, while triangles that share no vertices stay flat.
    std::vector<Vector3> normals(p.positions.size(), Vector3(0.0f));
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const Vector3& a = p.positions[p.indices[t]];
        const Vector3& b = p.positions[p.indices[t + 1]];
        const Vector3& c = p.positions[p.indices[t + 2]];
        // The length is twice the triangle's area: a right triangle with legs 2 and 3 adds a
        // vector of length 6, so large triangles sway the average more than small ones.
        Vector3 n = glm::cross(b - a, c - a);  // area-weighted
        for (size_t k = 0; k < 3; ++k) {
            normals[p.indices[t + k]] += n;
        }
    }
    for (Vector3& n : normals) {
        float len = glm::length(n);
        // The sum is zero for a vertex that no triangle uses or whose triangles cancel out. It
        // gets an upward normal instead of a division by zero, which keeps the promise of unit
        // length.
        n = len > 0.0f ? n / len : Vector3(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

// [SECTION] meshes and nodes

std::shared_ptr<const Mesh> ReadMesh(const tinygltf::Model& model, size_t meshIndex) {
    // The order of steps matters: positions come first, indices are checked against them, and only
    // then may ComputeNormals use both. Every other vertex attribute must match the position
    // count, so that one index serves all the arrays.
    const tinygltf::Mesh& mesh = model.meshes[meshIndex];
    std::string meshName = mesh.name.empty() ? "Mesh" + Str(meshIndex) : mesh.name;
    std::vector<Mesh::Primitive> primitives;
    for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
        const tinygltf::Primitive& source = mesh.primitives[pi];
        std::string what = "mesh '" + meshName + "' primitive " + Str(pi);
        // -1 is tinygltf's value for a mode that was not set, and triangles are the glTF default.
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
            // Without indices the vertices are taken in order, three a triangle. Writing out 0, 1,
            // 2 and so on gives such primitives the same form as indexed ones.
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
        auto color = source.attributes.find("COLOR_0");
        if (color != source.attributes.end()) {
            p.colors = ReadColors(model, color->second, what + " COLOR_0");
            if (p.colors.size() != p.positions.size()) {
                throw Problem(what + " has " + Str(p.colors.size()) + " colours for " +
                              Str(p.positions.size()) + " vertices");
            }
        }
        auto joints = source.attributes.find("JOINTS_0");
        auto weights = source.attributes.find("WEIGHTS_0");
        // The two tests differ exactly when one attribute is present and the other missing. With
        // both missing the primitive is simply unskinned.
        if ((joints == source.attributes.end()) != (weights == source.attributes.end())) {
            throw Problem(what + " has one of JOINTS_0 and WEIGHTS_0 without the other");
        }
        if (joints != source.attributes.end()) {
            p.joints = ReadJoints(model, joints->second, what + " JOINTS_0");
            p.weights = ReadWeights(model, weights->second, what + " WEIGHTS_0");
            if (p.joints.size() != p.positions.size() || p.weights.size() != p.positions.size()) {
                throw Problem(what + " has " + Str(p.joints.size()) + " joint sets and " +
                              Str(p.weights.size()) + " weights for " + Str(p.positions.size()) +
                              " vertices");
            }
            for (size_t v = 0; v < p.weights.size(); ++v) {
                Vector4& w = p.weights[v];
                float sum = w.x + w.y + w.z + w.w;
                // Written as a negated comparison so that a NaN sum is refused too, since any
                // comparison with NaN is false. A positive sum also makes the division below
                // valid.
                if (!(sum > 0.0f) || w.x < 0.0f || w.y < 0.0f || w.z < 0.0f || w.w < 0.0f) {
                    throw Problem(what + " vertex " + Str(v) +
                                  " has no positive joint weight (or a negative one)");
                }
                // Weights of 0.6 and 0.3 sum to 0.9 and become about 0.667 and 0.333. Left as they
                // were, the blended vertex would be pulled towards the origin.
                w /= sum;  // sums to 1 even where the file rounded
            }
        }
        if (source.material >= 0) {
            if (static_cast<size_t>(source.material) >= model.materials.size()) {
                throw Problem(what + " names material " + std::to_string(source.material) +
                              ", which is not there");
            }
            const auto& factor = model.materials[static_cast<size_t>(source.material)]
                                     .pbrMetallicRoughness.baseColorFactor;
            // Without a material, or with a factor of another length, `baseColor` keeps its
            // initial value.
            if (factor.size() == 4) {
                p.baseColor = {static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                               static_cast<float>(factor[2]), static_cast<float>(factor[3])};
            }
        }
        primitives.push_back(std::move(p));
    }
    return std::make_shared<Mesh>(meshName, std::move(primitives));
}

// Keeps the joints in the file's order, because the joint indices of the vertices count into this
// list and not into the nodes. The node index is stored with each joint so that AttachSkins can
// find the object that plays it.
std::shared_ptr<const Skin> ReadSkin(const tinygltf::Model& model, size_t skinIndex) {
    const tinygltf::Skin& skin = model.skins[skinIndex];
    std::string name = skin.name.empty() ? "Skin" + Str(skinIndex) : skin.name;
    std::string what = "skin '" + name + "'";
    if (skin.joints.empty()) {
        throw Problem(what + " has no joints");
    }
    std::vector<Skin::Joint> joints;
    for (int node : skin.joints) {
        if (node < 0 || static_cast<size_t>(node) >= model.nodes.size()) {
            throw Problem(what + " names joint node " + std::to_string(node) +
                          ", which is not there");
        }
        Skin::Joint j;
        j.node = node;
        const std::string& nodeName = model.nodes[static_cast<size_t>(node)].name;
        j.name = nodeName.empty() ? "Node" + std::to_string(node) : nodeName;
        joints.push_back(j);
    }
    // The matrices are optional in glTF; without them each joint keeps the `inverseBind` it was
    // constructed with.
    if (skin.inverseBindMatrices >= 0) {
        AccessorView view(model, skin.inverseBindMatrices, what + " inverse bind matrices");
        if (view.Accessor().componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
            view.Accessor().type != TINYGLTF_TYPE_MAT4) {
            throw Problem(what + " inverse bind matrices are not 4x4 float matrices");
        }
        if (view.Count() != joints.size()) {
            throw Problem(what + " has " + Str(view.Count()) + " inverse bind matrices for " +
                          Str(joints.size()) + " joints");
        }
        for (size_t i = 0; i < joints.size(); ++i) {
            // Both glTF and glm store matrices column by column, so the sixteen floats are copied
            // without transposing.
            std::memcpy(&joints[i].inverseBind[0][0], view.Element(i), sizeof(float) * 16);
        }
    }
    return std::make_shared<Skin>(name, std::move(joints));
}

// Converts one node, whose transform comes either as a matrix or as separate translation, rotation
// and scale. Parts absent from the file keep the defaults of Node. References to meshes, skins and
// children are range-checked here, so later steps use them as indices directly.
ModelAsset::Node ReadNode(const tinygltf::Model& model, size_t index) {
    const tinygltf::Node& source = model.nodes[index];
    ModelAsset::Node node;
    node.name = source.name.empty() ? "Node" + Str(index) : source.name;
    if (source.matrix.size() == 16) {
        Matrix4 m(1.0f);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                // The source is column-major: its element 12 lands in m[3][0], the x of the
                // translation.
                m[c][r] = static_cast<float>(source.matrix[static_cast<size_t>(c * 4 + r)]);
            }
        }
        // glm::decompose requires these two outputs; nothing reads them afterwards.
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
            // glTF lists a quaternion as x, y, z, w, while this constructor takes w first.
            // Normalising removes rounding in the file, which would otherwise scale the object
            // slightly.
            node.rotation = glm::normalize(Quaternion(
                static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2])));
        }
        if (source.scale.size() == 3) {
            node.scale = {static_cast<float>(source.scale[0]), static_cast<float>(source.scale[1]),
                          static_cast<float>(source.scale[2])};
        }
    }
    // The count is cast to int to keep the comparison signed. As an unsigned value, the -1 of a
    // node without a mesh would be huge and fail the test.
    if (source.mesh >= static_cast<int>(model.meshes.size())) {
        throw Problem("node '" + node.name + "' names mesh " + std::to_string(source.mesh) +
                      ", which is not there");
    }
    node.mesh = source.mesh < 0 ? -1 : source.mesh;
    if (source.skin >= static_cast<int>(model.skins.size())) {
        throw Problem("node '" + node.name + "' names skin " + std::to_string(source.skin) +
                      ", which is not there");
    }
    // Build adds a MeshComponent only to nodes with a mesh, and AttachSkins needs that component
    // to hold the skin.
    if (source.skin >= 0 && source.mesh < 0) {
        throw Problem("node '" + node.name + "' has a skin but no mesh");
    }
    node.skin = source.skin < 0 ? -1 : source.skin;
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
    // Returning true tells tinygltf that the image was dealt with, so parsing carries on.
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
    // The overload with an error code reports trouble as false instead of throwing, which matters
    // because this runs outside the try block below.
    if (!fs::is_regular_file(file, ec)) {
        error = file.string() + ": cannot be read (no such file)";
        return nullptr;
    }
    // The extension alone picks the parser: `.glb` is read as binary glTF, anything else as JSON
    // text.
    bool binary = file.extension() == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                     : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    if (!ok) {
        // Trailing newlines and spaces are trimmed so that the closing bracket follows the message
        // directly.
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
    // The three lists are filled in the file's order without gaps, so glTF indices work in them
    // unchanged. Nodes come last only by convention, but the checks after them need all three
    // lists complete.
    try {
        for (size_t i = 0; i < model.meshes.size(); ++i) {
            asset->_meshes.push_back(ReadMesh(model, i));
        }
        for (size_t i = 0; i < model.skins.size(); ++i) {
            asset->_skins.push_back(ReadSkin(model, i));
        }
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            asset->_nodes.push_back(ReadNode(model, i));
        }
        // A skinned mesh must have the joint slots its vertices name.
        for (const Node& n : asset->_nodes) {
            if (n.mesh < 0) {
                continue;
            }
            // Checked for each node and not each mesh, since the node chooses the skin: two nodes
            // may show the same mesh with different skins.
            const Mesh& mesh = *asset->_meshes[static_cast<size_t>(n.mesh)];
            // Without a skin the count is 0, so the first weighted joint of a skinned primitive
            // fails the test. Unskinned primitives have no joint sets and pass.
            size_t joints =
                n.skin < 0 ? 0 : asset->_skins[static_cast<size_t>(n.skin)]->Joints().size();
            for (const Mesh::Primitive& p : mesh.Primitives()) {
                for (size_t v = 0; v < p.joints.size(); ++v) {
                    for (int k = 0; k < 4; ++k) {
                        // Only slots that carry weight are tested, as the others add nothing to
                        // the vertex. With 20 joints, index 19 passes and index 20 fails, unless
                        // its weight is 0.
                        if (p.weights[v][k] > 0.0f &&
                            p.joints[v][static_cast<size_t>(k)] >= joints) {
                            throw Problem("node '" + n.name + "': mesh '" + mesh.Name() +
                                          "' vertex " + Str(v) + " names joint " +
                                          std::to_string(p.joints[v][static_cast<size_t>(k)]) +
                                          (n.skin < 0 ? ", but the node has no skin"
                                                      : ", past its skin's " + Str(joints)));
                        }
                    }
                }
            }
        }
        // Roots: the default scene's (or the first scene's) nodes, else every node no other
        // node names as a child.
        std::vector<int> parents(model.nodes.size(), 0);
        // Counts how often each node is named as a child; the count is used below only when the
        // file has no scene.
        for (const Node& n : asset->_nodes) {
            for (int c : n.children) {
                ++parents[static_cast<size_t>(c)];
            }
        }
        // tinygltf leaves the default scene at -1 when the file names none. The result is -1 only
        // when there are no scenes either.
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
            // If the nodes form nothing but cycles, each has a parent and no root is found; the
            // test for empty roots then reports it.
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
        // Walks down from the roots with its own stack. For a node 0 with child 1, whose child is
        // 0 again, it takes 0, then 1, then meets 0 a second time and throws, so even a cycle
        // ends. Build recurses without such a test and depends on this one. Nodes that no root
        // leads to are not visited, and Build does not create them either.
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
        // Catching std::exception also covers standard library failures during conversion, not
        // just Problem. The unfinished asset is released on return.
        error = file.string() + ": " + e.what();
        return nullptr;
    }
    return asset;
}

// [SECTION] instantiation

void ModelAsset::Build(int index, SceneObject& object, std::vector<SceneObject*>& objects) const {
    // Fills in an object the caller has already created, then creates and fills its children,
    // depth first. `objects` needs one slot a node; the entry recorded here is how AttachSkins
    // gets from a node index to its object.
    const Node& node = _nodes[static_cast<size_t>(index)];
    objects[static_cast<size_t>(index)] = &object;
    Transform& t = object.GetTransform();
    t.SetLocalPosition(node.translation);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    if (node.mesh >= 0) {
        // The component shares the asset's mesh, so repeated instances do not copy the geometry.
        object.AddComponent<MeshComponent>().SetMesh(_meshes[static_cast<size_t>(node.mesh)]);
    }
    for (int c : node.children) {
        Build(c, object.CreateChild(_nodes[static_cast<size_t>(c)].name), objects);
    }
}

// Must run after Build has finished for all roots: a joint may sit anywhere in the hierarchy, for
// example in a branch created after the skinned mesh itself.
void ModelAsset::AttachSkins(const std::vector<SceneObject*>& objects) const {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        // The slot is null for a node outside the chosen scene, since Build never reached it.
        if (_nodes[i].skin < 0 || !objects[i]) {
            continue;
        }
        const std::shared_ptr<const Skin>& skin = _skins[static_cast<size_t>(_nodes[i].skin)];
        std::vector<Ref<SceneObject>> joints;
        for (const Skin::Joint& j : skin->Joints()) {
            // Added in the skin's joint order, which is the order SetSkin expects.
            joints.emplace_back(objects[static_cast<size_t>(j.node)]);
        }
        // The component is used without a null test because ReadNode refused skins on nodes
        // without a mesh and Build gave this node its component.
        objects[i]->GetComponent<MeshComponent>()->SetSkin(skin, std::move(joints));
    }
}

// Returns one object in either case, so a caller can move or remove the model as a whole. A single
// root is that object itself; three roots become three children of a holder named after the file.
SceneObject& ModelAsset::Instantiate(Scene& scene, SceneObject* parent) const {
    auto create = [&](const std::string& name) -> SceneObject& {
        return parent ? parent->CreateChild(name) : scene.CreateObject(name);
    };
    // Made anew for each call, so instances of the same asset bind to their own joint objects and
    // can be posed separately.
    std::vector<SceneObject*> objects(_nodes.size(), nullptr);
    if (_roots.size() == 1) {
        int root = _roots.front();
        SceneObject& object = create(_nodes[static_cast<size_t>(root)].name);
        Build(root, object, objects);
        AttachSkins(objects);
        return object;
    }
    SceneObject& holder = create(_name);
    for (int r : _roots) {
        Build(r, holder.CreateChild(_nodes[static_cast<size_t>(r)].name), objects);
    }
    AttachSkins(objects);
    return holder;
}

}  // namespace engine
