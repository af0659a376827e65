/*
 * Nodes are referred to by their index in model.nodes, so poses, world matrices and bounds are
 * vectors with one entry a node, and -1 stands for no node. A measurement starts from LoadModel
 * and RootNode; RestPoses then gives each node its unposed transform, and ApplyClip overwrites the
 * nodes a clip keys. PosedBounds turns those poses into world matrices, blends the vertices of a
 * SkinnedBody by them and sorts the results into a box for each leading joint. Failures come back
 * as an error text, a -1 or a filled `problem`, which callers must check before they use the
 * result as an index or a body.
 */
#pragma once

// Reading the shipped assets for their tests: JSON files, glTF models (with tinygltf), and a
// small evaluator that poses a model by a clip, skins its body and measures it. Independent of the
// engine's own loaders on purpose: these tests check the files, not the code that plays them.

#include <tiny_gltf.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace shipped {

// The directory comes from a macro that must be defined before this header is compiled. An
// absolute `relative` would replace it, since that is how the path operator joins.
inline std::filesystem::path AssetPath(const std::string& relative) {
    return std::filesystem::path(MORVANTA_ASSETS_DIR) / relative;
}

// The file parsed as JSON; `error` says why not when it cannot be read or parsed.
inline nlohmann::json ReadJson(const std::filesystem::path& path, std::string& error) {
    // `error` is written only on failure, so a caller that tests it must pass in an empty string.
    // The null JSON value returned then is no proof of failure by itself, because a file holding
    // just `null` parses to the same value.
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path.string();
        return nullptr;
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        error = path.string() + ": " + e.what();
        return nullptr;
    }
}

// True on success. The loader writes its reason into `error`, while its warnings are dropped and
// do not fail the load. It reads the text form of glTF, not the binary one.
inline bool LoadModel(const std::filesystem::path& path, tinygltf::Model& model,
                      std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string warning;
    return loader.LoadASCIIFromFile(&model, &error, &warning, path.string());
}

// The single node of the default scene (the model's root), or -1.
inline int RootNode(const tinygltf::Model& model) {
    // The default scene is optional in glTF and tinygltf leaves it at -1 when absent, so the first
    // scene stands in for it.
    int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (scene >= static_cast<int>(model.scenes.size()) || model.scenes[scene].nodes.size() != 1) {
        return -1;
    }
    return model.scenes[scene].nodes[0];
}

// The node a clip path names below `root` ("" is the root itself), or -1.
inline int FindPath(const tinygltf::Model& model, int root, const std::string& path) {
    // Each step looks only at direct children: "Hips/Spine" finds Hips among the root's children,
    // then Spine among those of Hips. `root` must be a valid node unless the path is empty.
    int node = root;
    if (path.empty()) {
        return node;
    }
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        int found = -1;
        // The loop does not stop at a match, so among siblings of the same name the last one wins.
        for (int child : model.nodes[node].children) {
            if (model.nodes[child].name == name) {
                found = child;
            }
        }
        if (found < 0) {
            return -1;
        }
        node = found;
    }
    return node;
}

// The accessor must hold float triples, as the bytes are copied without a look at its component
// type. Use ReadElement for data that may be stored as integers.
inline std::vector<glm::vec3> ReadVec3(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = model.accessors.at(accessorIndex);
    const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
    const tinygltf::Buffer& buffer = model.buffers.at(view.buffer);
    std::vector<glm::vec3> values(accessor.count);
    // A stride of 0 means tightly packed, here 12 bytes an element; interleaved data states its
    // own stride.
    size_t stride = view.byteStride ? view.byteStride : sizeof(float) * 3;
    const unsigned char* data = buffer.data.data() + view.byteOffset + accessor.byteOffset;
    for (size_t i = 0; i < accessor.count; ++i) {
        std::memcpy(&values[i], data + i * stride, sizeof(float) * 3);
    }
    return values;
}

// The defaults make an identity transform. glm's quaternion constructor takes w first, so 1, 0, 0,
// 0 is no rotation.
struct NodePose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// tinygltf leaves a property's vector empty when the file omits it, and the size checks then keep
// the identity default for that property.
inline std::vector<NodePose> RestPoses(const tinygltf::Model& model) {
    std::vector<NodePose> poses(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        if (n.translation.size() == 3) {
            poses[i].translation = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
        }
        if (n.rotation.size() == 4) {
            // glTF stores x, y, z, w but the constructor wants w first, hence element 3 leads.
            poses[i].rotation =
                glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                          static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        }
        if (n.scale.size() == 3) {
            poses[i].scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
        }
    }
    return poses;
}

// Sets the poses of the nodes a clip keys to their values at time t (linear between keys,
// spherical for rotations, held before the first and after the last key).
inline void ApplyClip(const tinygltf::Model& model, int root, const nlohmann::json& clip, float t,
                      std::vector<NodePose>& poses) {
    // Nodes and properties without a track keep what `poses` held on entry, so pass RestPoses for
    // a fresh pose rather than the result of an earlier time. A track whose path finds no node is
    // skipped silently, whereas a missing JSON field throws.
    for (const auto& track : clip.at("tracks")) {
        int node = FindPath(model, root, track.at("path").get<std::string>());
        if (node < 0) {
            continue;
        }
        const std::vector<float> times = track.at("times").get<std::vector<float>>();
        const auto& values = track.at("values");
        size_t i = 0;
        // Finds the last key at or before t. With keys at 0, 0.5 and 1 and t = 0.75, i stops at 1,
        // j is 2 and w is 0.25 / 0.5 = 0.5. The track needs at least one key, with times in
        // ascending order.
        while (i + 1 < times.size() && times[i + 1] <= t) {
            ++i;
        }
        size_t j = std::min(i + 1, times.size() - 1);
        // Past the last key j equals i, and before the first t is below times[i]; both give weight
        // 0, which holds the key's value and avoids dividing by a zero interval.
        float w = (j == i || t <= times[i])
                      ? 0.0f
                      : glm::clamp((t - times[i]) / (times[j] - times[i]), 0.0f, 1.0f);
        std::vector<float> a = values[i].get<std::vector<float>>();
        std::vector<float> b = values[j].get<std::vector<float>>();
        const std::string property = track.at("property");
        if (property == "rotation") {
            // Clip rotations are also stored x, y, z, w, so they are reordered as in RestPoses.
            poses[node].rotation =
                glm::slerp(glm::quat(a[3], a[0], a[1], a[2]), glm::quat(b[3], b[0], b[1], b[2]), w);
        } else if (property == "position") {
            poses[node].translation =
                glm::mix(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]), w);
        } else if (property == "scale") {
            poses[node].scale =
                glm::mix(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]), w);
        }
    }
}

// The skinned body of a model: its one mesh node with the vertices in the bind pose, and for each
// vertex four joints (node indices, through the skin) and four weights.
struct SkinnedBody {
    int node = -1;  // the node with the mesh and the skin
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colours;
    std::vector<std::array<int, 4>> joints;  // node indices
    std::vector<glm::vec4> weights;
    std::vector<uint32_t> indices;
    std::vector<int> skinJoints;          // the skin's joint list (node indices)
    std::vector<glm::mat4> inverseBinds;  // one a skin joint
    std::string problem;                  // why the model has no usable skinned body
};

// Element `i` of an accessor as up to four floats (integers as they are, normalised ones mapped
// to [0, 1]).
inline glm::vec4 ReadElement(const tinygltf::Model& model, int accessorIndex, size_t i) {
    const tinygltf::Accessor& a = model.accessors.at(accessorIndex);
    const tinygltf::BufferView& view = model.bufferViews.at(a.bufferView);
    const unsigned char* data =
        model.buffers.at(view.buffer).data.data() + view.byteOffset + a.byteOffset;
    int components = tinygltf::GetNumComponentsInType(a.type);
    int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    // The packed stride follows from the type: four unsigned bytes take 4 bytes, four floats 16.
    size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(components * size);
    // Components the accessor lacks stay 0, so a colour stored as three values reads back with a
    // fourth of 0. Component types not handled below also read as 0.
    glm::vec4 out(0.0f);
    for (int c = 0; c < components && c < 4; ++c) {
        const unsigned char* p = data + i * stride + static_cast<size_t>(c * size);
        float v = 0.0f;
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            std::memcpy(&v, p, sizeof v);
        } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
            // A normalised byte of 51 becomes 51 / 255 = 0.2; without the flag it stays 51, which
            // is what joint slots and indices need.
            v = a.normalized ? *p / 255.0f : *p;
        } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t u;
            // Copied rather than cast, because the bytes carry no promise of alignment for the
            // wider type.
            std::memcpy(&u, p, sizeof u);
            v = a.normalized ? u / 65535.0f : u;
        } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            uint32_t u;
            std::memcpy(&u, p, sizeof u);
            // A float holds whole numbers exactly up to 2^24 = 16777216, which bounds the indices
            // that survive this conversion.
            v = static_cast<float>(u);
        }
        out[c] = v;
    }
    return out;
}

inline SkinnedBody ReadSkinnedBody(const tinygltf::Model& model) {
    SkinnedBody body;
    // All nodes are searched, whether or not the scene reaches them, and the search must run to
    // the end to notice a second mesh.
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        if (model.nodes[n].mesh >= 0) {
            if (body.node >= 0) {
                body.problem = "more than one node has a mesh";
                return body;
            }
            body.node = static_cast<int>(n);
        }
    }
    if (body.node < 0 || model.nodes[body.node].skin < 0) {
        body.problem = "no node has a skinned mesh";
        return body;
    }
    const tinygltf::Skin& skin = model.skins.at(model.nodes[body.node].skin);
    body.skinJoints = skin.joints;
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        // A skin may leave out its inverse bind matrices, and glTF then takes them as identity.
        glm::mat4 m(1.0f);
        if (skin.inverseBindMatrices >= 0) {
            const tinygltf::Accessor& a = model.accessors.at(skin.inverseBindMatrices);
            const tinygltf::BufferView& view = model.bufferViews.at(a.bufferView);
            // 64 bytes are sixteen floats. Both glTF and glm store matrices column by column, so
            // no transpose is needed; the matrices are read as tightly packed.
            std::memcpy(
                &m[0][0],
                model.buffers.at(view.buffer).data.data() + view.byteOffset + a.byteOffset + j * 64,
                64);
        }
        body.inverseBinds.push_back(m);
    }
    const auto& meshes = model.meshes.at(model.nodes[body.node].mesh).primitives;
    for (const auto& p : meshes) {
        // Checked before any vertex of the primitive is read, since the lookups with at() below
        // would throw on a missing attribute.
        for (const char* attribute : {"POSITION", "NORMAL", "COLOR_0", "JOINTS_0", "WEIGHTS_0"}) {
            if (!p.attributes.count(attribute)) {
                body.problem = std::string("the body has no ") + attribute;
                return body;
            }
        }
        // Indices count from the start of their own primitive, but the vertices are joined into
        // one list. If the first primitive has 300 vertices, index 5 of the second becomes 305.
        uint32_t base = static_cast<uint32_t>(body.positions.size());
        size_t count = model.accessors.at(p.attributes.at("POSITION")).count;
        for (size_t v = 0; v < count; ++v) {
            body.positions.push_back(glm::vec3(ReadElement(model, p.attributes.at("POSITION"), v)));
            body.normals.push_back(glm::vec3(ReadElement(model, p.attributes.at("NORMAL"), v)));
            body.colours.push_back(ReadElement(model, p.attributes.at("COLOR_0"), v));
            glm::vec4 j = ReadElement(model, p.attributes.at("JOINTS_0"), v);
            std::array<int, 4> nodes{};
            for (int k = 0; k < 4; ++k) {
                // JOINTS_0 holds slots in the skin's list, not nodes: with skin joints {4, 7},
                // slot 1 means node 7. A slot past the list becomes -1, which PosedVertices skips.
                int slot = static_cast<int>(j[k]);
                nodes[k] = slot < static_cast<int>(skin.joints.size()) ? skin.joints[slot] : -1;
            }
            body.joints.push_back(nodes);
            body.weights.push_back(ReadElement(model, p.attributes.at("WEIGHTS_0"), v));
        }
        if (p.indices < 0) {
            body.problem = "the body has no index list";
            return body;
        }
        size_t indices = model.accessors.at(p.indices).count;
        for (size_t i = 0; i < indices; ++i) {
            body.indices.push_back(base +
                                   static_cast<uint32_t>(ReadElement(model, p.indices, i).x));
        }
    }
    return body;
}

// World matrices of every node below `node`, posed by `poses`.
inline void CollectWorld(const tinygltf::Model& model, int node, const glm::mat4& parent,
                         const std::vector<NodePose>& poses, std::vector<glm::mat4>& out) {
    // `out` must already have one entry a node. It is never resized here, which matters because
    // the recursion holds references to its elements as parent matrices. Nodes outside this
    // subtree keep their previous value.
    const NodePose& p = poses[node];
    // Applied to a point from right to left: scale, then rotation, then translation, then the
    // parent. The node's own matrix must be written before its children read it.
    out[node] = parent * glm::translate(glm::mat4(1.0f), p.translation) *
                glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1.0f), p.scale);
    for (int child : model.nodes[node].children) {
        CollectWorld(model, child, out[node], poses, out);
    }
}

// The body's vertices in the model's frame, skinned by `poses` (linear blend of the joints).
inline std::vector<glm::vec3> PosedVertices(const tinygltf::Model& model, int root,
                                            const SkinnedBody& body,
                                            const std::vector<NodePose>& poses) {
    // Needs a body without a problem, since body.node is used as an index.
    std::vector<glm::mat4> world(model.nodes.size(), glm::mat4(1.0f));
    CollectWorld(model, root, glm::mat4(1.0f), poses, world);
    std::vector<glm::mat4> byNode(model.nodes.size(), glm::mat4(0.0f));
    glm::mat4 toBody = glm::inverse(world[body.node]);
    for (size_t j = 0; j < body.skinJoints.size(); ++j) {
        // The inverse bind takes a vertex from the bind pose into the joint's frame, and the
        // joint's world matrix carries it to the posed place. When a joint stands as it did at
        // binding the two cancel and the vertex stays put.
        byNode[body.skinJoints[j]] = toBody * world[body.skinJoints[j]] * body.inverseBinds[j];
    }
    std::vector<glm::vec3> out;
    out.reserve(body.positions.size());
    for (size_t v = 0; v < body.positions.size(); ++v) {
        glm::mat4 m(0.0f);
        for (int k = 0; k < 4; ++k) {
            // A vertex weighted 0.75 to a joint raised by 1 and 0.25 to an unmoved one rises by
            // 0.75. The weights are used as stored, without rescaling, so they must sum to 1.
            if (body.weights[v][k] > 0.0f && body.joints[v][k] >= 0) {
                m += body.weights[v][k] * byNode[body.joints[v][k]];
            }
        }
        // This undoes toBody, so the placement of the body's own node has no effect on the result,
        // as glTF asks of skinned meshes.
        out.push_back(glm::vec3(world[body.node] * m * glm::vec4(body.positions[v], 1.0f)));
    }
    return out;
}

// Lowest and highest vertex that each joint leads (carries the largest weight of), in the
// model's frame, posed by `poses`.
struct NodeBounds {
    glm::vec3 low{std::numeric_limits<float>::max()};
    glm::vec3 high{std::numeric_limits<float>::lowest()};
    bool hasMesh = false;  // the joint leads some vertices
};

inline int LeadingJoint(const SkinnedBody& body, size_t v) {
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        // The strict comparison gives a tie to the earlier slot: weights 0.4, 0.4, 0.2, 0 choose
        // slot 0. The result can be -1 when that slot named no joint.
        if (body.weights[v][k] > body.weights[v][best]) {
            best = k;
        }
    }
    return body.joints[v][best];
}

inline std::vector<NodeBounds> PosedBounds(const tinygltf::Model& model, int root,
                                           const SkinnedBody& body,
                                           const std::vector<NodePose>& poses) {
    std::vector<NodeBounds> out(model.nodes.size());
    // An unusable body yields a full-length vector with every hasMesh false, so callers can still
    // index it by node.
    if (!body.problem.empty()) {
        return out;
    }
    std::vector<glm::vec3> posed = PosedVertices(model, root, body, poses);
    for (size_t v = 0; v < posed.size(); ++v) {
        // Each vertex counts for one joint alone, even if others also move it, and a joint's box
        // does not take in those of its children.
        int joint = LeadingJoint(body, v);
        if (joint < 0) {
            continue;
        }
        NodeBounds& b = out[joint];
        b.hasMesh = true;
        b.low = glm::min(b.low, posed[v]);
        b.high = glm::max(b.high, posed[v]);
    }
    return out;
}

inline std::vector<NodeBounds> PosedBounds(const tinygltf::Model& model, int root,
                                           const std::vector<NodePose>& poses) {
    // Reads the whole body again on each call. To measure many poses of one model, read the body
    // once and use the other overload.
    return PosedBounds(model, root, ReadSkinnedBody(model), poses);
}

}  // namespace shipped
