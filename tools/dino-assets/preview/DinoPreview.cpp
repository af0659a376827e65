// dino-preview: draws a glTF model of ours from the side, the front, above and three-quarters, in
// its rest pose or posed by a clip at chosen times, into one PNG. A flat-shaded painter's-order
// rasteriser, enough to judge silhouettes and poses; not the app's renderer.

#include <tiny_gltf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/BuildInfo.h"

namespace {

const char* USAGE =
    "usage: dino-preview MODEL.gltf OUT.png [--clip CLIP.json] [--times T1,T2,...] [--size PX]\n"
    "                   [--views side,front,top,34]\n"
    "Draws MODEL from the side, the front, above and three-quarters into OUT.png: one row for the\n"
    "rest pose, or one row for each time of CLIP when --clip is given (default times: 0, a\n"
    "quarter, half and three quarters of the clip's length). --version prints the version.\n";

// The number in `text`, or an error naming the option it was given to.
float Number(const std::string& option, const std::string& text) {
    size_t used = 0;
    float value = 0.0f;
    try {
        value = std::stof(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) {
        throw std::runtime_error(option + " expects a number, not '" + text + "'");
    }
    return value;
}

struct NodePose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

struct Triangle {
    glm::vec3 p[3];
    glm::vec3 normal;
    glm::vec3 colour;
};

std::vector<float> ReadFloats(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = model.accessors.at(accessorIndex);
    const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
    const tinygltf::Buffer& buffer = model.buffers.at(view.buffer);
    std::vector<float> values(accessor.count * 3);
    std::memcpy(values.data(), buffer.data.data() + view.byteOffset + accessor.byteOffset,
                values.size() * sizeof(float));
    return values;
}

NodePose RestPose(const tinygltf::Node& node) {
    NodePose pose;
    if (node.translation.size() == 3) {
        pose.translation = {node.translation[0], node.translation[1], node.translation[2]};
    }
    if (node.rotation.size() == 4) {
        pose.rotation =
            glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
    }
    if (node.scale.size() == 3) {
        pose.scale = {node.scale[0], node.scale[1], node.scale[2]};
    }
    return pose;
}

int FindPath(const tinygltf::Model& model, int root, const std::string& path) {
    int node = root;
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

// Applies the clip's tracks at time t to the poses.
void ApplyClip(const tinygltf::Model& model, int root, const nlohmann::json& clip, float t,
               std::vector<NodePose>& poses) {
    for (const auto& track : clip["tracks"]) {
        int node = FindPath(model, root, track["path"].get<std::string>());
        if (node < 0) {
            std::fprintf(stderr, "track path %s names no node\n",
                         track["path"].get<std::string>().c_str());
            continue;
        }
        const auto& times = track["times"];
        const auto& values = track["values"];
        size_t i = 0;
        while (i + 1 < times.size() && times[i + 1].get<float>() <= t) {
            ++i;
        }
        size_t j = std::min(i + 1, times.size() - 1);
        float a = times[i].get<float>();
        float b = times[j].get<float>();
        float w = (j == i || b <= a) ? 0.0f : glm::clamp((t - a) / (b - a), 0.0f, 1.0f);
        if (t < a) {
            w = 0.0f;
        }
        std::string property = track["property"];
        auto vec = [&](size_t k) {
            std::vector<float> v = values[k].get<std::vector<float>>();
            return v;
        };
        std::vector<float> va = vec(i);
        std::vector<float> vb = vec(j);
        if (property == "rotation") {
            glm::quat qa(va[3], va[0], va[1], va[2]);
            glm::quat qb(vb[3], vb[0], vb[1], vb[2]);
            poses[node].rotation = glm::slerp(qa, qb, w);
        } else if (property == "position" || property == "scale") {
            glm::vec3 v =
                glm::mix(glm::vec3(va[0], va[1], va[2]), glm::vec3(vb[0], vb[1], vb[2]), w);
            (property == "position" ? poses[node].translation : poses[node].scale) = v;
        }
    }
}

void Collect(const tinygltf::Model& model, int node, const glm::mat4& parent,
             const std::vector<NodePose>& poses, std::vector<Triangle>& out) {
    const NodePose& pose = poses[node];
    glm::mat4 local = glm::translate(glm::mat4(1.0f), pose.translation) *
                      glm::mat4_cast(pose.rotation) * glm::scale(glm::mat4(1.0f), pose.scale);
    glm::mat4 world = parent * local;
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    const tinygltf::Node& n = model.nodes[node];
    if (n.mesh >= 0) {
        for (const auto& primitive : model.meshes[n.mesh].primitives) {
            std::vector<float> positions = ReadFloats(model, primitive.attributes.at("POSITION"));
            std::vector<float> normals = ReadFloats(model, primitive.attributes.at("NORMAL"));
            const auto& factor =
                model.materials.at(primitive.material).pbrMetallicRoughness.baseColorFactor;
            glm::vec3 colour(factor[0], factor[1], factor[2]);
            for (size_t v = 0; v + 8 < positions.size(); v += 9) {
                Triangle t;
                for (int k = 0; k < 3; ++k) {
                    glm::vec4 p(positions[v + 3 * k], positions[v + 3 * k + 1],
                                positions[v + 3 * k + 2], 1.0f);
                    t.p[k] = glm::vec3(world * p);
                }
                t.normal = glm::normalize(normalMatrix *
                                          glm::vec3(normals[v], normals[v + 1], normals[v + 2]));
                t.colour = colour;
                out.push_back(t);
            }
        }
    }
    for (int child : n.children) {
        Collect(model, child, world, poses, out);
    }
}

// Draws the triangles seen through `view` (rows: screen right, screen up, towards the viewer)
// into the tile at (x0, y0), `size` pixels square, for a model about one unit long.
void DrawView(cv::Mat& image, int x0, int y0, int size, const glm::mat3& view,
              const std::vector<Triangle>& triangles, const char* label) {
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.75f, 0.5f));
    // fit the view's bounds into the tile
    glm::vec2 low(1e9f);
    glm::vec2 high(-1e9f);
    for (const Triangle& t : triangles) {
        for (const glm::vec3& p : t.p) {
            glm::vec3 v = view * p;
            low = glm::min(low, glm::vec2(v));
            high = glm::max(high, glm::vec2(v));
        }
    }
    const float scale = size * 0.9f / std::max(1.0f, std::max(high.x - low.x, high.y - low.y));
    const glm::vec2 middle = 0.5f * (low + high);
    const glm::vec2 centre(x0 + size * 0.5f, y0 + size * 0.5f);
    auto project = [&](glm::vec3 p) {
        glm::vec3 v = view * p;
        return glm::vec3(centre.x + (v.x - middle.x) * scale, centre.y - (v.y - middle.y) * scale,
                         v.z);
    };
    cv::rectangle(image, cv::Rect(x0, y0, size, size), cv::Scalar(235, 240, 242), cv::FILLED);
    // ground plane line through the origin and the origin mark
    glm::vec3 g0 = project({0, 0, -0.8f});
    glm::vec3 g1 = project({0, 0, 0.8f});
    glm::vec3 g2 = project({-0.8f, 0, 0});
    glm::vec3 g3 = project({0.8f, 0, 0});
    cv::line(image, {int(g0.x), int(g0.y)}, {int(g1.x), int(g1.y)}, cv::Scalar(190, 190, 190), 1);
    cv::line(image, {int(g2.x), int(g2.y)}, {int(g3.x), int(g3.y)}, cv::Scalar(190, 190, 190), 1);
    struct Drawn {
        float depth;
        cv::Point points[3];
        cv::Scalar colour;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(triangles.size());
    for (const Triangle& t : triangles) {
        Drawn d;
        d.depth = 0.0f;
        for (int k = 0; k < 3; ++k) {
            glm::vec3 s = project(t.p[k]);
            d.points[k] = cv::Point(static_cast<int>(s.x * 8), static_cast<int>(s.y * 8));
            d.depth += s.z / 3.0f;
        }
        float shade = 0.38f + 0.62f * std::max(0.0f, glm::dot(t.normal, light));
        glm::vec3 c = glm::clamp(t.colour * shade, 0.0f, 1.0f) * 255.0f;
        d.colour = cv::Scalar(c.b, c.g, c.r);
        drawn.push_back(d);
    }
    std::sort(drawn.begin(), drawn.end(),
              [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });
    for (const Drawn& d : drawn) {
        cv::fillConvexPoly(image, d.points, 3, d.colour, cv::LINE_AA, 3);
    }
    cv::putText(image, label, {x0 + 8, y0 + 22}, cv::FONT_HERSHEY_SIMPLEX, 0.6,
                cv::Scalar(60, 60, 60), 1, cv::LINE_AA);
}

int Run(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(USAGE, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("dino-preview %s\n", engine::build::VERSION);
        return 0;
    }
    std::string modelPath;
    std::string outPath;
    std::string clipPath;
    std::vector<float> times;
    int size = 420;
    std::vector<std::string> views = {"side", "front", "top", "34"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--clip" && hasValue) {
            clipPath = args[++i];
        } else if (a == "--times" && hasValue) {
            std::stringstream list(args[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                times.push_back(Number("--times", item));
            }
        } else if (a == "--views" && hasValue) {
            views.clear();
            std::stringstream list(args[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                views.push_back(item);
            }
        } else if (a == "--size" && hasValue) {
            size = static_cast<int>(Number("--size", args[++i]));
            if (size < 64 || size > 4096) {
                throw std::runtime_error("--size must lie between 64 and 4096 pixels");
            }
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "dino-preview: unknown option %s\n%s", a.c_str(), USAGE);
            return 2;
        } else if (modelPath.empty()) {
            modelPath = a;
        } else if (outPath.empty()) {
            outPath = a;
        } else {
            std::fprintf(stderr, "dino-preview: unexpected argument %s\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    if (outPath.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error;
    std::string warning;
    if (!loader.LoadASCIIFromFile(&model, &error, &warning, modelPath)) {
        std::fprintf(stderr, "dino-preview: cannot load %s: %s\n", modelPath.c_str(),
                     error.c_str());
        return 1;
    }
    int root = model.scenes.at(std::max(model.defaultScene, 0)).nodes.at(0);

    nlohmann::json clip;
    if (!clipPath.empty()) {
        std::ifstream in(clipPath);
        if (!in) {
            std::fprintf(stderr, "dino-preview: cannot open clip %s\n", clipPath.c_str());
            return 1;
        }
        clip = nlohmann::json::parse(in);
        if (times.empty()) {
            float length = clip["length"];
            times = {0.0f, 0.25f * length, 0.5f * length, 0.75f * length};
        }
    }
    if (times.empty()) {
        times = {0.0f};
    }

    const glm::mat3 side = glm::transpose(glm::mat3(0, 0, 1, 0, 1, 0, -1, 0, 0));
    const glm::mat3 front = glm::mat3(1.0f);
    const glm::mat3 top = glm::transpose(glm::mat3(0, 0, 1, 1, 0, 0, 0, 1, 0));
    glm::mat3 yaw = glm::mat3_cast(glm::angleAxis(glm::radians(-40.0f), glm::vec3(0, 1, 0)));
    glm::mat3 pitch = glm::mat3_cast(glm::angleAxis(glm::radians(18.0f), glm::vec3(1, 0, 0)));
    const glm::mat3 threeQuarter = pitch * yaw;

    const std::map<std::string, glm::mat3> viewMatrices = {
        {"side", side}, {"front", front}, {"top", top}, {"34", threeQuarter}};
    for (const std::string& v : views) {
        if (!viewMatrices.count(v)) {
            std::fprintf(stderr, "dino-preview: unknown view %s\n%s", v.c_str(), USAGE);
            return 2;
        }
    }
    cv::Mat image(size * static_cast<int>(times.size()), size * static_cast<int>(views.size()),
                  CV_8UC3);
    for (size_t row = 0; row < times.size(); ++row) {
        std::vector<NodePose> poses;
        for (const auto& node : model.nodes) {
            poses.push_back(RestPose(node));
        }
        if (!clip.is_null()) {
            ApplyClip(model, root, clip, times[row], poses);
        }
        std::vector<Triangle> triangles;
        Collect(model, root, glm::mat4(1.0f), poses, triangles);
        glm::vec3 low(1e9f);
        glm::vec3 high(-1e9f);
        for (const Triangle& t : triangles) {
            for (const glm::vec3& p : t.p) {
                low = glm::min(low, p);
                high = glm::max(high, p);
            }
        }
        std::printf("t=%.2f triangles=%zu bounds x[%.3f %.3f] y[%.3f %.3f] z[%.3f %.3f]\n",
                    times[row], triangles.size(), low.x, high.x, low.y, high.y, low.z, high.z);
        char label[64];
        std::snprintf(label, sizeof(label), "t=%.2f", times[row]);
        int y0 = static_cast<int>(row) * size;
        for (size_t column = 0; column < views.size(); ++column) {
            std::string text =
                column == 0 ? std::string(label) + " " + views[column] : views[column];
            DrawView(image, static_cast<int>(column) * size, y0, size,
                     viewMatrices.at(views[column]), triangles, text.c_str());
        }
    }
    if (!cv::imwrite(outPath, image)) {
        std::fprintf(stderr, "dino-preview: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s\n", outPath.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dino-preview: %s\n%s", e.what(), USAGE);
        return 2;
    }
}
