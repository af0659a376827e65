// dino-preview: draws a glTF model of ours from the side, the front, three-quarters and above, in
// its rest pose or posed by clips at chosen times, one row a pose, into one PNG. It reads the
// model with the engine's loader and moves a skinned mesh with the engine's CPU skinning, then
// shades it smoothly (vertex colours, a warm key light, a cool rim, soft ambient) in a small
// depth-buffered rasteriser drawn at twice the size and scaled down. Enough to judge
// silhouettes, colours and poses; not the app's renderer.

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "engine/Files.h"
#include "engine/model/ModelAsset.h"
#include "engine/model/Skin.h"

namespace {

const char* USAGE =
    "usage: dino-preview MODEL.gltf OUT.png [--clip CLIP.json] [--times T1,T2,...]\n"
    "                   [--pose NAME=CLIP.json@T]... [--size PX] [--views side,front,34,top]\n"
    "Draws MODEL from the side, the front, three-quarters and above into OUT.png, one row a\n"
    "pose: the rest pose; or each time of CLIP (default times: 0, a quarter, half and three\n"
    "quarters of its length); or each --pose, named NAME, CLIP at T seconds (NAME=rest: the rest\n"
    "pose). --size is one tile's side in pixels (default 420). --art draws only the first pose\n"
    "in the first view as a picture for the app: no labels or frame, a transparent background,\n"
    "trimmed to the animal\n"
    "(views: side, front, 34, top, and 34r, three-quarters facing right). --version prints the\n"
    "version.\n";

// The number in `text`, or an error naming the option it was given to.
float Number(const std::string& option, const std::string& text) {
    // std::stof stops at the first character that is not part of a number, and `used` says how far
    // it got. "1.5x" gives used = 3 of 4 characters and is refused; text with no number at all
    // throws, which ends as used = 0 and the same message.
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

// Both ways of failing become a runtime_error that names the file, since the parser's own message
// would not say which clip was at fault.
nlohmann::json ReadClip(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open clip " + path);
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// A node's transform relative to its parent, kept in three parts so that a track can replace one
// and leave the others. The quaternion is written w first, so the default is no rotation.
struct NodePose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

// One row of the picture: a pose and the name drawn on its tiles. Run keeps the rows in the same
// order as the posed shapes, and the two are matched by index.
struct Row {
    std::string label;
    nlohmann::json clip;  // null: the rest pose
    float time = 0.0f;
};

// Turns a clip and a time into world matrices. It keeps a reference to the model, not a copy, so
// the model must outlive it.
class Poser {
public:
    explicit Poser(const engine::ModelAsset& model) : _model(model) {
        _parent.assign(model.Nodes().size(), -1);
        for (size_t i = 0; i < model.Nodes().size(); ++i) {
            for (int c : model.Nodes()[i].children) {
                _parent[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        }
    }

    // World matrices of every node with `clip` applied at `t` (null clip: the rest pose).
    std::vector<glm::mat4> World(const nlohmann::json& clip, float t) const {
        // Starting from the rest pose means that a node or property without a track in the clip
        // keeps its rest value.
        std::vector<NodePose> poses;
        for (const auto& n : _model.Nodes()) {
            poses.push_back({n.translation, n.rotation, n.scale});
        }
        if (!clip.is_null()) {
            Apply(clip, t, poses);
        }
        // Indexed like the model's nodes. A node that cannot be reached from a root keeps the
        // identity matrix.
        std::vector<glm::mat4> world(poses.size(), glm::mat4(1.0f));
        for (int root : _model.Roots()) {
            Walk(root, glm::mat4(1.0f), poses, world);
        }
        return world;
    }

private:
    // Walks down from the first root, one child name for each part between slashes. The root's own
    // name is not part of the path: "Hips/Spine" looks for Hips among the root's children, and an
    // empty path means the root itself. Gives -1 as soon as a part matches no child; of several
    // children with the same name the last one wins.
    int FindPath(const std::string& path) const {
        int node = _model.Roots().front();
        if (path.empty()) {
            return node;
        }
        std::stringstream parts(path);
        std::string name;
        while (std::getline(parts, name, '/')) {
            int found = -1;
            for (int child : _model.Nodes()[static_cast<size_t>(node)].children) {
                if (_model.Nodes()[static_cast<size_t>(child)].name == name) {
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

    void Apply(const nlohmann::json& clip, float t, std::vector<NodePose>& poses) const {
        for (const auto& track : clip.at("tracks")) {
            int node = FindPath(track.at("path").get<std::string>());
            if (node < 0) {
                // A track for a node this model lacks is reported and skipped, so a clip still
                // plays with the tracks that do fit.
                std::fprintf(stderr, "dino-preview: track path %s names no node\n",
                             track["path"].get<std::string>().c_str());
                continue;
            }
            const std::vector<float> times = track.at("times").get<std::vector<float>>();
            const auto& values = track.at("values");
            size_t i = 0;
            // Ends on the last key at or before t. With keys at 0, 0.5 and 1 and t = 0.6, i is 1,
            // j is 2 and w is 0.1 / 0.5 = 0.2. Times must be in ascending order.
            while (i + 1 < times.size() && times[i + 1] <= t) {
                ++i;
            }
            size_t j = std::min(i + 1, times.size() - 1);
            // The weight is 0 before the first key and after the last, so the pose holds there
            // instead of running on. Two keys at the same time do not divide by zero: the loop
            // above has already stepped past the first of them once t reaches it.
            float w = (j == i || t <= times[i])
                          ? 0.0f
                          : glm::clamp((t - times[i]) / (times[j] - times[i]), 0.0f, 1.0f);
            std::vector<float> a = values[i].get<std::vector<float>>();
            std::vector<float> b = values[j].get<std::vector<float>>();
            const std::string property = track.at("property");
            NodePose& p = poses[static_cast<size_t>(node)];
            // The clip stores a rotation as x, y, z, w, while glm's constructor takes w first,
            // hence a[3] in front. Slerp keeps the result a unit quaternion, which a plain mix
            // would not.
            if (property == "rotation") {
                p.rotation = glm::slerp(glm::quat(a[3], a[0], a[1], a[2]),
                                        glm::quat(b[3], b[0], b[1], b[2]), w);
            } else if (property == "position") {
                p.translation =
                    glm::mix(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]), w);
            } else if (property == "scale") {
                p.scale = glm::mix(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]), w);
            }
        }
    }

    // A parent's matrix has to be finished before its children use it, so this goes from the root
    // down. Scale is applied first, then rotation, then translation, and the parent's matrix last.
    void Walk(int node, const glm::mat4& parent, const std::vector<NodePose>& poses,
              std::vector<glm::mat4>& world) const {
        const NodePose& p = poses[static_cast<size_t>(node)];
        world[static_cast<size_t>(node)] = parent * glm::translate(glm::mat4(1.0f), p.translation) *
                                           glm::mat4_cast(p.rotation) *
                                           glm::scale(glm::mat4(1.0f), p.scale);
        for (int c : _model.Nodes()[static_cast<size_t>(node)].children) {
            Walk(c, world[static_cast<size_t>(node)], poses, world);
        }
    }

    const engine::ModelAsset& _model;
    std::vector<int> _parent;
};

// A vertex in the model's frame, ready to draw: skinned, placed and with its final base colour,
// but not yet lit, because the light depends on the view.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec3 colour;
};
// All the meshes of one pose joined into a single triangle list; each three indices make a
// triangle.
struct Shape {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// Every mesh of the model in the model's frame, skinned ones moved by their joints.
Shape Pose(const engine::ModelAsset& model, const std::vector<glm::mat4>& world) {
    Shape shape;
    for (size_t n = 0; n < model.Nodes().size(); ++n) {
        const auto& node = model.Nodes()[n];
        if (node.mesh < 0) {
            continue;
        }
        std::vector<glm::mat4> joints;
        glm::mat4 place = world[n];
        if (node.skin >= 0) {
            const engine::Skin& skin = *model.Skins()[static_cast<size_t>(node.skin)];
            // The skinned vertices are multiplied by world[n] below like those of an ordinary
            // mesh. Taking its inverse into each joint matrix cancels that, so a skinned vertex
            // ends at the joint's world matrix times its inverse bind, wherever the mesh's node
            // stands.
            glm::mat4 toLocal = glm::inverse(world[n]);
            for (const auto& j : skin.Joints()) {
                joints.push_back(toLocal * world[static_cast<size_t>(j.node)] * j.inverseBind);
            }
        }
        // Normals need the inverse transpose: under an uneven scale the plain matrix would tilt
        // them away from the surface.
        glm::mat3 normalPlace = glm::transpose(glm::inverse(glm::mat3(place)));
        for (const auto& p : model.Meshes()[static_cast<size_t>(node.mesh)]->Primitives()) {
            std::vector<glm::vec3> positions;
            std::vector<glm::vec3> normals;
            engine::SkinPrimitive(p, joints, positions, normals);
            // A primitive's indices count from its own first vertex, so they are shifted by what
            // is already in the shape: after 100 vertices, index 3 becomes 103. It must be read
            // before this primitive's vertices are added.
            uint32_t base = static_cast<uint32_t>(shape.vertices.size());
            for (size_t v = 0; v < positions.size(); ++v) {
                glm::vec3 c(p.baseColor.r, p.baseColor.g, p.baseColor.b);
                // Vertex colours are optional and tint the base colour; without them the base
                // colour stands alone.
                if (!p.colors.empty()) {
                    c *= glm::vec3(p.colors[v].r, p.colors[v].g, p.colors[v].b);
                }
                shape.vertices.push_back({glm::vec3(place * glm::vec4(positions[v], 1.0f)),
                                          glm::normalize(normalPlace * normals[v]), c});
            }
            for (uint32_t i : p.indices) {
                shape.indices.push_back(base + i);
            }
        }
    }
    return shape;
}

// Draws `shape` seen through `view` (rows: screen right, screen up, towards the viewer) into the
// tile at (x0, y0), `size` pixels square, fitted to the bounds of `fit`.
// With `art`, the tile is RGBA: transparent where nothing is drawn, and neither framed nor
// labelled.
void DrawView(cv::Mat& image, int x0, int y0, int size, const glm::mat3& view, const Shape& shape,
              glm::vec2 fitLow, glm::vec2 fitHigh, const std::string& label, bool art = false) {
    const int s = size * 2;  // drawn at twice the size, then scaled down: smooth edges
    // Channels are in OpenCV's order: blue, green, red, alpha. Depth grows towards the viewer, so
    // the buffer starts far below any model's depth.
    cv::Mat tile(s, s, CV_32FC4, cv::Scalar(0.95f, 0.94f, 0.92f, art ? 0.0f : 1.0f));
    std::vector<float> depth(static_cast<size_t>(s) * s, -1e9f);
    // The larger extent fills nine tenths of the tile, leaving a twentieth free at either end. At
    // size 420, s is 840 and a model 1 unit long spans 756 of the doubled pixels. The floor of
    // 0.05 avoids dividing by zero when the shape has no extent or no vertices.
    const float scale =
        s * 0.9f / std::max(0.05f, std::max(fitHigh.x - fitLow.x, fitHigh.y - fitLow.y));
    const glm::vec2 middle = 0.5f * (fitLow + fitHigh);
    // A parallel projection: depth does not change the size. Screen y is subtracted because image
    // rows count downwards, and z stays in model units since it is only compared.
    auto project = [&](glm::vec3 p) {
        glm::vec3 v = view * p;
        return glm::vec3(s * 0.5f + (v.x - middle.x) * scale, s * 0.5f - (v.y - middle.y) * scale,
                         v.z);
    };
    // A view is a pure rotation, so its transpose is its inverse and takes directions from the
    // screen back to the model's frame, where the normals are.
    const glm::vec3 toViewer = glm::transpose(view) * glm::vec3(0, 0, 1);
    // lights that follow the camera, as a photographer's would: a warm key from above and to
    // the upper left of the viewer, a cool rim from behind the model
    const glm::mat3 toWorld = glm::transpose(view);
    const glm::vec3 key = glm::normalize(toWorld * glm::vec3(-0.4f, 0.65f, 0.65f));
    const glm::vec3 rim = glm::normalize(toWorld * glm::vec3(0.3f, 0.35f, -0.9f));
    // Position and light are worked out once for each vertex and blended across the triangles
    // below, which is what makes the shading smooth.
    std::vector<glm::vec3> screen(shape.vertices.size());
    std::vector<glm::vec3> lit(shape.vertices.size());
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        const Vertex& v = shape.vertices[i];
        screen[i] = project(v.position);
        float diffuse = std::max(0.0f, glm::dot(v.normal, key));
        // Nothing where the surface faces the viewer, rising steeply towards the outline: at 60
        // degrees the cosine is 0.5 and the term is 0.5 cubed, or 0.125.
        float fresnel = std::pow(1.0f - std::max(0.0f, glm::dot(v.normal, toViewer)), 3.0f);
        float back = std::max(0.0f, glm::dot(v.normal, rim));
        glm::vec3 light = glm::vec3(0.42f, 0.43f, 0.47f) + glm::vec3(0.72f, 0.66f, 0.56f) * diffuse;
        glm::vec3 c = v.colour * light + glm::vec3(0.3f, 0.32f, 0.36f) * fresnel * (0.4f + back);
        lit[i] = glm::clamp(c, 0.0f, 1.0f);
    }
    for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
        uint32_t ia = shape.indices[t];
        uint32_t ib = shape.indices[t + 1];
        uint32_t ic = shape.indices[t + 2];
        glm::vec3 a = screen[ia];
        glm::vec3 b = screen[ib];
        glm::vec3 c = screen[ic];
        // Twice the signed area on screen. Its sign depends on the winding, but the weights below
        // are divided by it and the sign cancels, so triangles are drawn from both sides. One seen
        // edge-on has almost no area and is skipped before that division.
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-9f) {
            continue;
        }
        // The box is cut to the tile, so the depth and pixel accesses below stay within bounds.
        int minX = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int maxX = std::min(s - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int minY = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int maxY = std::min(s - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                // Tested at the pixel's centre. For a = (0, 0), b = (4, 0), c = (0, 4) the area is
                // 16, and the centre (1, 1) gets the weights 0.5, 0.25 and 0.25; together they
                // always make 1, and a negative one means outside.
                float px = x + 0.5f;
                float py = y + 0.5f;
                float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) {
                    continue;
                }
                float z = w0 * a.z + w1 * b.z + w2 * c.z;
                float& d = depth[static_cast<size_t>(y) * s + x];
                // Only a strictly nearer point replaces what is there, so at equal depth the
                // triangle drawn first stays.
                if (z <= d) {
                    continue;
                }
                d = z;
                glm::vec3 colour = w0 * lit[ia] + w1 * lit[ib] + w2 * lit[ic];
                tile.at<cv::Vec4f>(y, x) = cv::Vec4f(colour.b, colour.g, colour.r, 1.0f);
            }
        }
    }
    if (art) {
        // Colour weighted by coverage before the scaling down, so edges do not take the
        // background's colour; then divided out again.
        std::vector<cv::Mat> channels;
        cv::split(tile, channels);
        for (int c = 0; c < 3; ++c) {
            channels[static_cast<size_t>(c)] = channels[static_cast<size_t>(c)].mul(channels[3]);
        }
        cv::merge(channels, tile);
    }
    cv::Mat small;
    cv::resize(tile, small, cv::Size(size, size), 0, 0, cv::INTER_AREA);
    if (art) {
        std::vector<cv::Mat> channels;
        cv::split(small, channels);
        // After halving, a pixel with one of its four samples covered has alpha 0.25 and a quarter
        // of the colour; dividing restores the full colour. The floor only touches empty pixels,
        // where it prevents a division by zero.
        cv::Mat alpha = cv::max(channels[3], 1e-4f);
        for (int c = 0; c < 3; ++c) {
            channels[static_cast<size_t>(c)] /= alpha;
        }
        cv::merge(channels, small);
        // This writes into the big image through a view of it, which works only because size and
        // type agree; with another type OpenCV would allocate a new matrix and leave the image
        // untouched. The caller must therefore pass a four-channel image with `art` and a
        // three-channel one without.
        small.convertTo(image(cv::Rect(x0, y0, size, size)), CV_8UC4, 255.0);
        return;
    }
    // Without `art` the tile began fully opaque, so dropping alpha loses nothing. Frame and label
    // are drawn after the scaling, at their final size.
    cv::Mat opaque;
    cv::cvtColor(small, opaque, cv::COLOR_BGRA2BGR);
    opaque.convertTo(image(cv::Rect(x0, y0, size, size)), CV_8UC3, 255.0);
    cv::rectangle(image, cv::Rect(x0, y0, size, size), cv::Scalar(200, 200, 200), 1);
    cv::putText(image, label, {x0 + 8, y0 + 22}, cv::FONT_HERSHEY_SIMPLEX, 0.6,
                cv::Scalar(60, 60, 60), 1, cv::LINE_AA);
}

// Parses the options, poses every row, draws the tiles and writes the picture. Returns 0 on
// success, 1 when the model cannot be loaded or the picture not written, and 2 for wrong usage;
// errors thrown on the way are turned into 2 by main.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string modelPath;
    std::string outPath;
    std::string clipPath;
    std::vector<float> times;
    std::vector<Row> rows;
    int size = 420;
    std::vector<std::string> views = {"side", "front", "34", "top"};
    bool art = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last matches none of its branches and is reported
        // as unknown.
        bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("dino-preview %s\n", engine::build::VERSION);
            return 0;
        } else if (a == "--art") {
            art = true;
        } else if (a == "--clip" && hasValue) {
            clipPath = args[++i];
        } else if (a == "--times" && hasValue) {
            std::stringstream list(args[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                times.push_back(Number("--times", item));
            }
        } else if (a == "--pose" && hasValue) {
            std::string pose = args[++i];
            size_t equals = pose.find('=');
            if (equals == std::string::npos) {
                throw std::runtime_error("--pose expects NAME=CLIP.json@T or rest=, not '" + pose +
                                         "'");
            }
            Row row;
            row.label = pose.substr(0, equals);
            std::string rest = pose.substr(equals + 1);
            if (!rest.empty()) {
                size_t at = rest.rfind('@');
                if (at == std::string::npos) {
                    throw std::runtime_error("--pose " + pose + ": give the time as CLIP.json@T");
                }
                row.clip = ReadClip(rest.substr(0, at));
                row.time = Number("--pose", rest.substr(at + 1));
            }
            rows.push_back(row);
        } else if (a == "--views" && hasValue) {
            views.clear();
            std::stringstream list(args[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                views.push_back(item);
            }
        } else if (a == "--size" && hasValue) {
            size = static_cast<int>(Number("--size", args[++i]));
            if (size < 64 || size > 2048) {
                throw std::runtime_error("--size must lie between 64 and 2048 pixels");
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
    // The output path is filled only once the model path is, so this one check covers both.
    if (outPath.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    std::string error;
    auto model = engine::ModelAsset::Load(modelPath, error);
    if (!model) {
        std::fprintf(stderr, "dino-preview: %s\n", error.c_str());
        return 1;
    }
    // Expanded after all options are read, so these rows follow those of --pose whatever the order
    // on the command line. For a clip 2 seconds long the default times are 0, 0.5, 1 and 1.5.
    if (!clipPath.empty()) {
        nlohmann::json clip = ReadClip(clipPath);
        if (times.empty()) {
            float length = clip.at("length");
            times = {0.0f, 0.25f * length, 0.5f * length, 0.75f * length};
        }
        for (float t : times) {
            char label[32];
            std::snprintf(label, sizeof label, "t=%.2f", t);
            rows.push_back({label, clip, t});
        }
    }
    if (rows.empty()) {
        rows.push_back({"rest", nullptr, 0.0f});
    }

    // glm takes matrices column by column; the transpose lets each triple be read as a row: right,
    // up, towards the viewer. From the side, +z points right and the viewer stands at -x; from
    // above, +z points right and +x up.
    const glm::mat3 side = glm::transpose(glm::mat3(0, 0, 1, 0, 1, 0, -1, 0, 0));
    const glm::mat3 front = glm::mat3(1.0f);
    const glm::mat3 top = glm::transpose(glm::mat3(0, 0, 1, 1, 0, 0, 0, 1, 0));
    // Turning by -40 degrees about y swings +z to the left of the picture, and by +40 to the
    // right. The pitch, applied after it, tips the top towards the viewer, as if seen from 18
    // degrees above.
    glm::mat3 yaw = glm::mat3_cast(glm::angleAxis(glm::radians(-40.0f), glm::vec3(0, 1, 0)));
    glm::mat3 pitch = glm::mat3_cast(glm::angleAxis(glm::radians(18.0f), glm::vec3(1, 0, 0)));
    const glm::mat3 threeQuarter = pitch * yaw;
    const glm::mat3 threeQuarterRight =
        pitch * glm::mat3_cast(glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0)));
    const std::map<std::string, glm::mat3> viewMatrices = {{"side", side},
                                                           {"front", front},
                                                           {"top", top},
                                                           {"34", threeQuarter},
                                                           {"34r", threeQuarterRight}};
    // Checked before any posing or drawing, so that a mistyped view costs no work and the lookup
    // by name further down finds its matrix.
    for (const std::string& v : views) {
        if (!viewMatrices.count(v)) {
            std::fprintf(stderr, "dino-preview: unknown view %s\n%s", v.c_str(), USAGE);
            return 2;
        }
    }

    Poser poser(*model);
    std::vector<Shape> shapes;
    for (const Row& row : rows) {
        shapes.push_back(Pose(*model, poser.World(row.clip, row.time)));
    }
    // Rows and shapes are cut together to stay matched. This comes before the bounds are measured,
    // so the picture is fitted to the one pose it shows.
    if (art) {
        rows.resize(1);
        shapes.resize(1);
        views.resize(1);
    }
    // OpenCV takes the height first: poses run down, views across. The pixels start unset, and
    // each tile is filled completely by DrawView.
    cv::Mat image(size * static_cast<int>(rows.size()), size * static_cast<int>(views.size()),
                  art ? CV_8UC4 : CV_8UC3);
    for (size_t column = 0; column < views.size(); ++column) {
        // one scale for a whole column, so that poses compare
        const glm::mat3& view = viewMatrices.at(views[column]);
        // The bounds start inside out, so the first vertex sets both.
        glm::vec2 low(1e9f);
        glm::vec2 high(-1e9f);
        for (const Shape& shape : shapes) {
            for (const Vertex& v : shape.vertices) {
                glm::vec3 p = view * v.position;
                low = glm::min(low, glm::vec2(p));
                high = glm::max(high, glm::vec2(p));
            }
        }
        for (size_t row = 0; row < rows.size(); ++row) {
            std::string text = rows[row].label + " " + views[column];
            DrawView(image, static_cast<int>(column) * size, static_cast<int>(row) * size, size,
                     view, shapes[row], low, high, text, art);
        }
    }
    // These bounds are in the model's own frame, not the screen's, and so do not depend on the
    // views chosen.
    for (size_t row = 0; row < rows.size(); ++row) {
        glm::vec3 low(1e9f);
        glm::vec3 high(-1e9f);
        for (const Vertex& v : shapes[row].vertices) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
        }
        std::printf("%s: triangles=%zu bounds x[%.3f %.3f] y[%.3f %.3f] z[%.3f %.3f]\n",
                    rows[row].label.c_str(), shapes[row].indices.size() / 3, low.x, high.x, low.y,
                    high.y, low.z, high.z);
    }
    if (art) {
        // Trimmed to the drawn animal, with a small margin, so that the app can size it.
        std::vector<cv::Mat> channels;
        cv::split(image, channels);
        cv::Rect drawn = cv::boundingRect(channels[3] > 0);
        // When nothing was drawn the box is empty and the full transparent tile is kept.
        if (drawn.area() > 0) {
            // At size 420 the margin is 6 pixels, and it never falls below 2. The & intersects
            // with the image, so a margin reaching past the border is cut off.
            const int pad = std::max(2, size / 64);
            drawn = cv::Rect(drawn.x - pad, drawn.y - pad, drawn.width + 2 * pad,
                             drawn.height + 2 * pad) &
                    cv::Rect(0, 0, image.cols, image.rows);
            image = image(drawn).clone();
        }
        std::printf("art: %dx%d\n", image.cols, image.rows);
    }
    // The picture is encoded in memory first, so the output path is touched only once there is
    // something complete to write.
    std::vector<uchar> png;
    error.clear();
    if (!cv::imencode(std::filesystem::path(outPath).extension().string(), image, png)) {
        error = "OpenCV cannot write that kind of image (give a .png file)";
    } else if (engine::WriteFileAtomic(
                   outPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                   error)) {
        // Success is judged below by `error` being empty, so it is cleared when the write returns
        // true.
        error.clear();
    }
    if (!error.empty()) {
        std::fprintf(stderr, "dino-preview: cannot write %s: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s\n", outPath.c_str());
    return 0;
}

}  // namespace

// Passes on the arguments without the program's name, and is the one place where thrown errors
// become a message and an exit status.
int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dino-preview: %s\n", e.what());
        return 2;
    }
}
