#pragma once

// Reading the shipped assets for their tests: JSON files, glTF models (with tinygltf), and a
// small evaluator that poses a model by a clip and measures it. Independent of the engine's own
// loaders on purpose: these tests check the files, not the code that plays them.

#include <tiny_gltf.h>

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

inline std::filesystem::path AssetPath(const std::string& relative) {
    return std::filesystem::path(MORVANTA_ASSETS_DIR) / relative;
}

// The file parsed as JSON; `error` says why not when it cannot be read or parsed.
inline nlohmann::json ReadJson(const std::filesystem::path& path, std::string& error) {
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

inline bool LoadModel(const std::filesystem::path& path, tinygltf::Model& model,
                      std::string& error) {
    tinygltf::TinyGLTF loader;
    std::string warning;
    return loader.LoadASCIIFromFile(&model, &error, &warning, path.string());
}

// The single node of the default scene (the model's root), or -1.
inline int RootNode(const tinygltf::Model& model) {
    int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (scene >= static_cast<int>(model.scenes.size()) || model.scenes[scene].nodes.size() != 1) {
        return -1;
    }
    return model.scenes[scene].nodes[0];
}

// The node a clip path names below `root` ("" is the root itself), or -1.
inline int FindPath(const tinygltf::Model& model, int root, const std::string& path) {
    int node = root;
    if (path.empty()) {
        return node;
    }
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        int found = -1;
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

inline std::vector<glm::vec3> ReadVec3(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = model.accessors.at(accessorIndex);
    const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
    const tinygltf::Buffer& buffer = model.buffers.at(view.buffer);
    std::vector<glm::vec3> values(accessor.count);
    size_t stride = view.byteStride ? view.byteStride : sizeof(float) * 3;
    const unsigned char* data = buffer.data.data() + view.byteOffset + accessor.byteOffset;
    for (size_t i = 0; i < accessor.count; ++i) {
        std::memcpy(&values[i], data + i * stride, sizeof(float) * 3);
    }
    return values;
}

struct NodePose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

inline std::vector<NodePose> RestPoses(const tinygltf::Model& model) {
    std::vector<NodePose> poses(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        if (n.translation.size() == 3) {
            poses[i].translation = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
        }
        if (n.rotation.size() == 4) {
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
    for (const auto& track : clip.at("tracks")) {
        int node = FindPath(model, root, track.at("path").get<std::string>());
        if (node < 0) {
            continue;
        }
        const std::vector<float> times = track.at("times").get<std::vector<float>>();
        const auto& values = track.at("values");
        size_t i = 0;
        while (i + 1 < times.size() && times[i + 1] <= t) {
            ++i;
        }
        size_t j = std::min(i + 1, times.size() - 1);
        float w = (j == i || t <= times[i])
                      ? 0.0f
                      : glm::clamp((t - times[i]) / (times[j] - times[i]), 0.0f, 1.0f);
        std::vector<float> a = values[i].get<std::vector<float>>();
        std::vector<float> b = values[j].get<std::vector<float>>();
        const std::string property = track.at("property");
        if (property == "rotation") {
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

// Lowest and highest vertex of every mesh node in the model's frame, posed by `poses`.
struct NodeBounds {
    glm::vec3 low{std::numeric_limits<float>::max()};
    glm::vec3 high{std::numeric_limits<float>::lowest()};
    bool hasMesh = false;
};

inline void CollectBounds(const tinygltf::Model& model, int node, const glm::mat4& parent,
                          const std::vector<NodePose>& poses, std::vector<NodeBounds>& out) {
    const NodePose& p = poses[node];
    glm::mat4 world = parent * glm::translate(glm::mat4(1.0f), p.translation) *
                      glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1.0f), p.scale);
    const tinygltf::Node& n = model.nodes[node];
    if (n.mesh >= 0) {
        NodeBounds& b = out[node];
        b.hasMesh = true;
        for (const auto& primitive : model.meshes[n.mesh].primitives) {
            for (const glm::vec3& v : ReadVec3(model, primitive.attributes.at("POSITION"))) {
                glm::vec3 w = glm::vec3(world * glm::vec4(v, 1.0f));
                b.low = glm::min(b.low, w);
                b.high = glm::max(b.high, w);
            }
        }
    }
    for (int child : n.children) {
        CollectBounds(model, child, world, poses, out);
    }
}

inline std::vector<NodeBounds> PosedBounds(const tinygltf::Model& model, int root,
                                           const std::vector<NodePose>& poses) {
    std::vector<NodeBounds> out(model.nodes.size());
    CollectBounds(model, root, glm::mat4(1.0f), poses, out);
    return out;
}

}  // namespace shipped
