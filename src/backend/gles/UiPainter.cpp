/*
 * Turns the UI list into triangles and draws them in list order, sharing a draw call between
 * neighbours that use the same texture. Paint sends text to AddText, offers sprites to
 * AddTintedSprite and passes the rest to Quad, which appends six vertices to _vertices. Use
 * flushes the gathered batch when the next quads need another texture, so it must be called before
 * they are added. Flush uploads changed atlas rows just before a batch that reads the atlas, then
 * draws and empties _vertices. PaintPicture draws one full-size picture through the same buffer.
 */
#include "backend/gles/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "backend/gles/FontLibrary.h"
#include "backend/gles/TextureCache.h"

namespace {

// Positions are in pixels from the top left, y down: on an 800 × 600 screen (400, 150) becomes (0,
// 0.5) in clip space. Adding 0.5 before the cast rounds the mode, so a value slightly under 1
// still gives 1.
const char* VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec4 aPositionUv;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aShape;
layout(location = 4) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
flat out int vMode;
void main() {
    vec2 ndc = vec2(aPositionUv.x / uScreen.x * 2.0 - 1.0, 1.0 - aPositionUv.y / uScreen.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vUv = aPositionUv.zw;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vMode = int(aMode + 0.5);
}
)";

// Modes: 0 a picture (RGBA) tinted by the colour, 1 text (coverage in the red channel), 2 the
// colour alone (no picture is read, so plain shapes join any batch).
// The shape is a rounded box (half extents, corner radius) around the quad's centre; with a
// stroke, only a band of that width inside its edge is drawn.
const char* FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
flat in int vMode;
out vec4 fragColor;
float RoundedBox(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - halfSize + vec2(radius);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
void main() {
    vec4 color = vColor;
    if (vMode == 1) {
        color.a *= texture(uTexture, vUv).r;
    } else if (vMode == 0) {
        color *= texture(uTexture, vUv);
    }
    float d = RoundedBox(vLocal, vShape.xy, vShape.z);
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    if (vShape.w > 0.0) {
        coverage *= clamp(0.5 + d + vShape.w, 0.0, 1.0);
    }
    fragColor = vec4(color.rgb, color.a * coverage);
}
)";

// Half extent for quads without a shape: their pixels then lie so deep inside the box that
// coverage clamps to 1.
constexpr float NO_SHAPE = 1.0e6f;

}  // namespace

UiPainter::~UiPainter() {
    if (_vbo) {
        glDeleteBuffers(1, &_vbo);
    }
    if (_vao) {
        glDeleteVertexArrays(1, &_vao);
    }
    if (_atlasTexture) {
        glDeleteTextures(1, &_atlasTexture);
    }
}

bool UiPainter::Init(std::string& error) {
    if (!_program.Build("UI", VERTEX_SHADER, FRAGMENT_SHADER, error)) {
        return false;
    }
    _uScreen = _program.Uniform("uScreen");
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const GLsizei stride = sizeof(Vertex);
    auto attribute = [&](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    // Each offset names the first of a run of floats: the four from x hold position and texture
    // coordinates, the four from halfWidth the box and stroke. Fields within a run must stay
    // adjacent and in order.
    attribute(0, 4, offsetof(Vertex, x));
    attribute(1, 4, offsetof(Vertex, r));
    attribute(2, 2, offsetof(Vertex, localX));
    attribute(3, 4, offsetof(Vertex, halfWidth));
    attribute(4, 1, offsetof(Vertex, mode));
    glBindVertexArray(0);

    glGenTextures(1, &_atlasTexture);
    glBindTexture(GL_TEXTURE_2D, _atlasTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _atlas.Size(), _atlas.Size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void UiPainter::Quad(const DrawList::UiItem& item, engine::Rect rect, float u0, float v0, float u1,
                     float v1, float mode, bool shaped) {
    // The shape is centred on the item's rectangle, while rect is what gets drawn; for text that
    // is one glyph's box.
    float cx = item.rect.x + item.rect.width * 0.5f;
    float cy = item.rect.y + item.rect.height * 0.5f;
    float halfW = shaped ? item.rect.width * 0.5f : NO_SHAPE;
    float halfH = shaped ? item.rect.height * 0.5f : NO_SHAPE;
    // The radius is held to half the shorter side: a 100 × 20 box with radius 30 gets 10.
    float radius = shaped ? std::min(item.cornerRadius, std::min(halfW, halfH)) : 0.0f;
    float stroke = item.kind == DrawList::UiKind::Outline ? item.lineWidth : 0.0f;
    float angle = item.rotationDegrees * 3.14159265f / 180.0f;
    float c = std::cos(angle), s = std::sin(angle);
    auto corner = [&](float px, float py, float u, float v) {
        // Counter-clockwise on screen about the pivot, with y pointing down.
        float dx = px - item.pivot.x, dy = py - item.pivot.y;
        Vertex vertex{};
        // At 90 degrees an offset of (10, 0) becomes (0, -10), so right turns to up. Turning about
        // the item's pivot, not the quad's own centre, keeps the glyphs of one text together.
        vertex.x = item.pivot.x + dx * c + dy * s;
        vertex.y = item.pivot.y - dx * s + dy * c;
        vertex.u = u;
        vertex.v = v;
        vertex.r = item.color.r;
        vertex.g = item.color.g;
        vertex.b = item.color.b;
        vertex.a = item.color.a;
        vertex.localX = px - cx;
        vertex.localY = py - cy;
        vertex.halfWidth = halfW;
        vertex.halfHeight = halfH;
        vertex.radius = radius;
        vertex.stroke = stroke;
        vertex.mode = mode;
        return vertex;
    };
    Vertex a = corner(rect.x, rect.y, u0, v0);
    Vertex b = corner(rect.x + rect.width, rect.y, u1, v0);
    Vertex d = corner(rect.x, rect.y + rect.height, u0, v1);
    Vertex e = corner(rect.x + rect.width, rect.y + rect.height, u1, v1);
    _vertices.insert(_vertices.end(), {a, b, d, b, e, d});
}

// Starts a new batch unless the texture is the current one. A shape, a textured sprite, a shape
// and a text make two draws: the first three share the sprite's texture, and the text causes a
// flush.
void UiPainter::Use(GLuint texture) {
    // Plain shapes read no picture: those gathered before any picture go with the next one.
    if (texture != _bound) {
        if (_bound != 0) {
            Flush();
        }
        _bound = texture;
    }
}

void UiPainter::Flush() {
    if (_vertices.empty()) {
        return;
    }
    // Glyphs are rasterised while the batch is gathered, so the texture must catch up here, before
    // the draw reads it.
    if (_bound == _atlasTexture) {
        UploadAtlas();
    }
    glBindTexture(GL_TEXTURE_2D,
                  _bound ? _bound : _atlasTexture);  // only plain shapes: any will do
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    _vertices.clear();
    ++_calls;
}

void UiPainter::UploadAtlas() {
    if (_atlas.DirtyFirst() == _atlas.DirtyEnd()) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, _atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int first = _atlas.DirtyFirst();
    // Whole rows are sent, so the data needs no row stride. With rows 40 up to but not including
    // 52 changed in a 2048 atlas, the copy starts at byte 81920 and covers 12 rows.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, _atlas.Size(), _atlas.DirtyEnd() - first, GL_RED,
                    GL_UNSIGNED_BYTE,
                    _atlas.Pixels().data() + static_cast<size_t>(first) * _atlas.Size());
    _atlas.ClearDirty();
}

void UiPainter::AddText(const DrawList::UiItem& item, FontLibrary& fonts) {
    // Rounded once so that layout and atlas use the same size: 13.6 gives 14, and anything under
    // 0.5 draws nothing.
    int pixels = static_cast<int>(std::lround(item.fontPixels));
    if (pixels < 1) {
        return;
    }
    FontFace& face =
        fonts.Face(item.display ? FontLibrary::Role::Display : FontLibrary::Role::Body, item.bold);
    _layout.Build(face, item.text, pixels, item.rect.width, item.rect.height, item.align,
                  item.verticalAlign);
    Use(_atlasTexture);
    const float inverse = 1.0f / static_cast<float>(_atlas.Size());
    for (const TextLayout::Glyph& g : _layout.glyphs) {
        const GlyphAtlas::Entry& entry = _atlas.Get(face, g.glyph, pixels);
        // Spaces have no pixels, and a glyph that found no room is left out until the atlas has
        // been emptied.
        if (!entry.valid) {
            continue;
        }
        // Whole pixels keep the glyphs as sharp as they were rasterised.
        float x = std::round(item.rect.x + g.x) + static_cast<float>(entry.left);
        // The entry's top counts upwards from the baseline, so it is subtracted: a baseline at
        // 100.4 rounds to 100, and a top of 12 puts the quad at 88.
        float y = std::round(item.rect.y + g.y) - static_cast<float>(entry.top);
        engine::Rect quad{x, y, static_cast<float>(entry.width), static_cast<float>(entry.height)};
        Quad(item, quad, entry.x * inverse, entry.y * inverse, (entry.x + entry.width) * inverse,
             (entry.y + entry.height) * inverse, 1.0f, false);
    }
}

namespace {

// One axis of an area-weighted resampling: for each output sample, the source samples it covers
// with their weights (which sum to 1).
struct Taps {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] of them from offset[i]
    std::vector<int> offset;
};
// Shrinking 5 samples to 2 gives a scale of 2.5: output 0 takes samples 0, 1 and 2 with weights
// 0.4, 0.4 and 0.2, and output 1 takes 2, 3 and 4 with 0.2, 0.4 and 0.4.
Taps AreaTaps(int from, int to) {
    Taps t;
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double a = i * scale, b = (i + 1) * scale;
        const int lo = static_cast<int>(std::floor(a));
        // Rounding can push the last b slightly past the end; the limit keeps the read inside the
        // source.
        const int hi = std::min(from, static_cast<int>(std::ceil(b)));
        t.first.push_back(lo);
        t.count.push_back(hi - lo);
        t.offset.push_back(static_cast<int>(t.weights.size()));
        for (int k = lo; k < hi; ++k) {
            const double covered = std::min<double>(b, k + 1) - std::max<double>(a, k);
            t.weights.push_back(static_cast<float>(covered / scale));
        }
    }
    return t;
}

// `alpha` (w × h) resampled to (tw × th) by the area each output pixel covers, as a smaller
// mipmap level would be, so a shrunken icon keeps its strokes without shimmering.
void Resample(const std::vector<uint8_t>& alpha, int w, int h, int tw, int th, uint8_t* out) {
    const Taps x = AreaTaps(w, tw), y = AreaTaps(h, th);
    // Width first, then height, with h rows of tw floats between the passes. Floats put off the
    // rounding to bytes until the end.
    std::vector<float> rows(static_cast<size_t>(tw) * h);
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < tw; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < x.count[i]; ++k) {
                sum +=
                    x.weights[x.offset[i] + k] * alpha[static_cast<size_t>(r) * w + x.first[i] + k];
            }
            rows[static_cast<size_t>(r) * tw + i] = sum;
        }
    }
    for (int j = 0; j < th; ++j) {
        for (int i = 0; i < tw; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < y.count[j]; ++k) {
                sum +=
                    y.weights[y.offset[j] + k] * rows[static_cast<size_t>(y.first[j] + k) * tw + i];
            }
            out[static_cast<size_t>(j) * tw + i] =
                static_cast<uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
}

}  // namespace

bool UiPainter::AddTintedSprite(const DrawList::UiItem& item, TextureCache& textures,
                                engine::Log& log) {
    const TextureCache::Coverage* coverage = textures.TintCoverage(item.sprite, log);
    const int w = static_cast<int>(std::lround(item.rect.width));
    const int h = static_cast<int>(std::lround(item.rect.height));
    // Pictures drawn small go with the text; a large one stays a texture of its own.
    constexpr int LARGEST = 256;
    // The sprite is refused when it has no coverage, rounds to nothing, is over 256 on a side or
    // would be enlarged. False tells Paint to fall back to the sprite's own texture.
    if (!coverage || w < 1 || h < 1 || w > LARGEST || h > LARGEST || w > coverage->width ||
        h > coverage->height) {
        return false;
    }
    // The top bit sets pictures apart from glyphs. The size is part of the key, so one sprite
    // drawn at 24 × 24 and at 32 × 32 has two entries; the limit of 256 keeps each side within its
    // 16 bits.
    const uint64_t key = (uint64_t{1} << 63) | (coverage->id << 32) |
                         (static_cast<uint64_t>(w) << 16) | static_cast<uint64_t>(h);
    const GlyphAtlas::Entry& entry = _atlas.GetImage(key, w, h, [&](uint8_t* out) {
        Resample(coverage->alpha, coverage->width, coverage->height, w, h, out);
    });
    // No room in the atlas, so Paint draws the sprite from its own texture in this frame.
    if (!entry.valid) {
        return false;
    }
    Use(_atlasTexture);
    const float inverse = 1.0f / static_cast<float>(_atlas.Size());
    Quad(item, item.rect, entry.x * inverse, entry.y * inverse, (entry.x + entry.width) * inverse,
         (entry.y + entry.height) * inverse, 1.0f, true);
    return true;
}

int UiPainter::Paint(const DrawList& list, TextureCache& textures, FontLibrary& fonts,
                     engine::Log& log) {
    if (list.ui.empty()) {
        return 0;
    }
    // This comes before any quad is gathered, since emptying the atlas would invalidate the
    // coordinates in earlier ones.
    _atlas.BeginFrame();
    _program.Use();
    glUniform2f(_uScreen, static_cast<float>(list.width), static_cast<float>(list.height));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(_program.Uniform("uTexture"), 0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends by alpha, and the target's alpha builds up: 0.5 over 0.5 gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _bound = 0;
    _calls = 0;
    for (const DrawList::UiItem& item : list.ui) {
        if (item.kind == DrawList::UiKind::Text) {
            AddText(item, fonts);
            continue;
        }
        if (!item.texture && !item.sprite.empty() && AddTintedSprite(item, textures, log)) {
            continue;
        }
        GLuint texture = 0;
        if (item.texture) {
            texture = textures.Image(item.texture);
        } else if (!item.sprite.empty()) {
            texture = textures.Sprite(item.sprite, log);
        }
        if (texture) {
            Use(texture);
            Quad(item, item.rect, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, true);
        } else {
            // Use is not called here: mode 2 reads no texture, so the quad joins the current
            // batch. An item whose picture could not be loaded also ends up here and shows its
            // colour alone.
            Quad(item, item.rect, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, true);
        }
    }
    Flush();
    glBindVertexArray(0);
    return _calls;
}

// Fills a width × height target with the part of the texture between the picture's coordinates,
// replacing what was there because blending is off. The texture must not be 0, or Flush would bind
// the atlas instead.
int UiPainter::PaintPicture(GLuint texture, const DrawList::Background& picture, int width,
                            int height) {
    DrawList::UiItem item;
    item.rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    item.pivot = item.rect.Center();
    item.color = {1, 1, 1, 1};
    _program.Use();
    glUniform2f(_uScreen, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(_program.Uniform("uTexture"), 0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    _calls = 0;
    _bound = texture;
    Quad(item, item.rect, picture.u0, picture.v0, picture.u1, picture.v1, 0.0f, false);
    Flush();
    glBindVertexArray(0);
    return _calls;
}
