/*
 * Turns a glTF model into a flat cartoon side view and keeps it as one picture. Load reads the
 * mesh through Element, gives each triangle its corners, one flat colour and a depth, then scales
 * them all to a body length of 1 and sorts them far to near. Render depends on that scaling and
 * order, because it paints the triangles in list order over a dark silhouette. The picture stays
 * with the figure, so Draw has only to scale and place it.
 */
#include "DinoFigure.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace cards {

namespace {

// Element `i` of an accessor as up to four floats, normalised integers mapped to [0, 1].
glm::vec4 Element(const tinygltf::Model& model, int accessor, size_t i) {
    // A reference left at -1 becomes a huge size_t here, which at() rejects with an exception that
    // Load catches.
    const tinygltf::Accessor& a = model.accessors.at(static_cast<size_t>(accessor));
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<size_t>(a.bufferView));
    const auto& data = model.buffers.at(static_cast<size_t>(view.buffer)).data;
    int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    // A stride of 0 means tightly packed elements: three floats give 12 bytes, so element 2 starts
    // 24 bytes in.
    size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(components * size);
    size_t offset = view.byteOffset + a.byteOffset + i * stride;
    // Checked for the whole element before any byte of it is read, as the offsets come from the
    // file.
    if (offset + static_cast<size_t>(components * size) > data.size()) {
        throw std::runtime_error("an accessor reaches past its buffer");
    }
    glm::vec4 out(0.0f, 0.0f, 0.0f, 1.0f);
    for (int c = 0; c < std::min(components, 4); ++c) {
        const unsigned char* p = data.data() + offset + static_cast<size_t>(c * size);
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                std::memcpy(&out[c], p, sizeof(float));
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                out[c] = a.normalized ? *p / 255.0f : *p;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, sizeof v);
                out[c] = a.normalized ? v / 65535.0f : v;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, sizeof v);
                // Load reads vertex indices through this float too; whole numbers up to 16777216
                // keep their exact value in it.
                out[c] = static_cast<float>(v);
                break;
            }
            default:
                throw std::runtime_error(
                    "an accessor has a component type this tool does not read");
        }
    }
    return out;
}

}  // namespace

// Every failure ends the same way, with null and a filled error: a failed read, a mesh lacking
// data, or an exception from Element or at(), which the catch below turns into text.
std::shared_ptr<const DinoFigure> DinoFigure::Load(const std::string& path, std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err;
    std::string warn;
    if (!loader.LoadASCIIFromFile(&model, &err, &warn, path)) {
        error = path + ": cannot read the model (" + err +
                "); write the models first (cmake --build build --target dino_assets)";
        return nullptr;
    }
    auto figure = std::make_shared<DinoFigure>();
    // Light from above, in front and from the viewer's side; the viewer looks from +x.
    const glm::vec3 light = glm::normalize(glm::vec3(0.45f, 0.8f, 0.4f));
    try {
        for (const tinygltf::Mesh& mesh : model.meshes) {
            for (const tinygltf::Primitive& p : mesh.primitives) {
                if (!p.attributes.count("POSITION") || !p.attributes.count("NORMAL") ||
                    !p.attributes.count("COLOR_0") || p.indices < 0) {
                    error = path + ": mesh '" + mesh.name +
                            "' lacks positions, normals, vertex colours or indices";
                    return nullptr;
                }
                int position = p.attributes.at("POSITION");
                int normal = p.attributes.at("NORMAL");
                int colour = p.attributes.at("COLOR_0");
                size_t count = model.accessors.at(static_cast<size_t>(p.indices)).count;
                // Three indices make one triangle; one or two left over at the end are ignored.
                for (size_t t = 0; t + 2 < count; t += 3) {
                    Triangle tri{};
                    glm::vec3 c(0.0f);
                    glm::vec3 n(0.0f);
                    float x = 0.0f;
                    for (int k = 0; k < 3; ++k) {
                        size_t v = static_cast<size_t>(Element(model, p.indices, t + k).x);
                        glm::vec3 pos(Element(model, position, v));
                        // The sum is enough, without dividing by three, because only its direction
                        // is used once it is normalised.
                        n += glm::vec3(Element(model, normal, v));
                        c += glm::vec3(Element(model, colour, v));
                        x += pos.x;
                        // The body runs along the model's z, which becomes the picture's x. The
                        // height is negated because cairo's y points down.
                        tri.p[k] = {pos.z, -pos.y};
                    }
                    float lit = glm::dot(glm::normalize(n), light);
                    // Three flat steps instead of smooth shading: a face pointing straight up gets
                    // about 0.8 and full colour, one facing the viewer about 0.45 and 0.9, one
                    // pointing down about -0.8 and 0.76.
                    float band = lit < 0.15f ? 0.76f : (lit < 0.55f ? 0.9f : 1.0f);
                    // the far legs and arm a shade darker, so that all four limbs read
                    float far = x / 3.0f < -0.02f ? 0.8f : 1.0f;
                    // printed inks are duller than a screen: the paint's own contrast (stripes
                    // and spots against the skin, the belly) is raised to hold on paper
                    glm::vec3 paint = c / 3.0f;
                    float grey = (paint.r + paint.g + paint.b) / 3.0f;
                    // A mix factor above 1 pushes the colour away from its own grey by 15 percent,
                    // and the next line stretches it around mid-grey: (0.6, 0.5, 0.4) becomes
                    // (0.615, 0.5, 0.385), then (0.6725, 0.5, 0.3275).
                    paint = glm::mix(glm::vec3(grey), paint, 1.15f);
                    paint = glm::vec3(0.5f) + (paint - glm::vec3(0.5f)) * 1.5f;
                    // Clamped last, because the stretch can leave 0 to 1: a 0.9 grey becomes 1.1,
                    // which the darkest band still brings down to 0.836.
                    tri.colour = glm::clamp(paint * band * far, 0.0f, 1.0f);
                    tri.depth = x / 3.0f;
                    figure->_triangles.push_back(tri);
                }
            }
        }
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return nullptr;
    }
    // Must come before the bounds, which would otherwise keep their extreme starting values and
    // give a meaningless length.
    if (figure->_triangles.empty()) {
        error = path + ": the model has no triangles to draw";
        return nullptr;
    }
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (const Triangle& t : figure->_triangles) {
        for (const glm::vec2& p : t.p) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
    }
    const float length = high.x - low.x;
    for (Triangle& t : figure->_triangles) {
        for (glm::vec2& p : t.p) {
            // Both axes are divided by the length, so the proportions hold: an animal 12 long and
            // 6 high spans 0 to 1 across and 0 to 0.5 down.
            p = (p - low) / length;
        }
    }
    figure->_aspect = (high.y - low.y) / length;
    // low and length are still in model units here: with z from -7 to 5 the feet stand at 7 / 12,
    // about 0.58 from the tail.
    figure->_feetAt = -low.x / length;  // the models stand on their feet at z = 0
    // Far triangles come first so that nearer ones paint over them; the stable sort keeps the
    // file's order among equal depths.
    std::stable_sort(figure->_triangles.begin(), figure->_triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.depth < b.depth; });
    // Last, since Render reads the scaled corners, their order and the aspect.
    figure->_image = figure->Render(PIXELS, OUTLINE * PIXELS);
    return figure;
}

// The caller owns the returned surface. It is the animal's box with a margin of one outline on
// every side: 2400 px at aspect 0.5 with a 19.2 px outline gives 2439 by 1239.
cairo_surface_t* DinoFigure::Render(int widthPx, double outline) const {
    const double pad = outline;
    const int heightPx = static_cast<int>(std::ceil(widthPx * _aspect + 2 * pad));
    const int fullWidth = static_cast<int>(std::ceil(widthPx + 2 * pad));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fullWidth, heightPx);
    cairo_t* cr = cairo_create(surface);
    // Moved before scaling, so the margin is in pixels while the triangles keep their 0 to 1
    // coordinates.
    cairo_translate(cr, pad, pad);
    cairo_scale(cr, widthPx, widthPx);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    auto path = [&](const Triangle& t) {
        cairo_move_to(cr, t.p[0].x, t.p[0].y);
        cairo_line_to(cr, t.p[1].x, t.p[1].y);
        cairo_line_to(cr, t.p[2].x, t.p[2].y);
        cairo_close_path(cr);
    };
    // the outline: every triangle grown by the outline's width, in dark ink; the fills below
    // cover all of it but the rim round the animal
    for (const Triangle& t : _triangles) {
        path(t);
    }
    cairo_set_source_rgb(cr, 0.118, 0.106, 0.094);
    // A stroke lies half on each side of its edge, so twice the outline's width leaves one width
    // showing outside the animal.
    cairo_set_line_width(cr, 2.0 * outline / widthPx);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // the paint, far to near; a hairline of the same colour closes the seams between triangles
    cairo_set_line_width(cr, 1.2 / widthPx);
    for (const Triangle& t : _triangles) {
        path(t);
        cairo_set_source_rgb(cr, t.colour.r, t.colour.g, t.colour.b);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return surface;
}

DinoFigure::~DinoFigure() {
    // Null when Load gave up before rendering.
    if (_image) {
        cairo_surface_destroy(_image);
    }
}

void DinoFigure::Draw(cairo_t* cr, double width) const {
    const double scale = width / PIXELS;
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    // Set after the scaling, so the offset counts in image pixels. It hides the margin: the
    // animal's box, not its outline, starts at the origin. At width 600 the scale is 0.25 and the
    // outline 4.8 units thick.
    cairo_set_source_surface(cr, _image, -OUTLINE * PIXELS, -OUTLINE * PIXELS);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace cards
