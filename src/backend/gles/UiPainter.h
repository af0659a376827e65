#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "backend/gles/DrawList.h"
#include "backend/gles/GlProgram.h"
#include "backend/gles/GlyphAtlas.h"
#include "backend/gles/TextLayout.h"

class FontLibrary;
class TextureCache;
namespace engine {
class Log;
}

// Draws the UI part of a draw list: every item becomes textured quads in one vertex stream, cut
// into a draw call only where the texture changes. Rounded corners and outlines are shaped in the
// fragment shader from each quad's own size, so edges stay smooth at any scale.
class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool Init(std::string& error);
    // Draws into the bound framebuffer of the given size; returns the draw calls made.
    int Paint(const DrawList& list, TextureCache& textures, FontLibrary& fonts, engine::Log& log);

    // One picture filling the screen (the camera background): the part u0..u1, v0..v1 of the
    // texture. Returns the draw calls made.
    int PaintPicture(GLuint texture, const DrawList::Background& picture, int width, int height);

    GlyphAtlas& Atlas() { return _atlas; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float localX, localY;
        float halfWidth, halfHeight, radius, stroke;
        float mode;
    };
    void Quad(const DrawList::UiItem& item, engine::Rect rect, float u0, float v0, float u1,
              float v1, float mode, bool shaped);
    void Use(GLuint texture);
    void Flush();
    void AddText(const DrawList::UiItem& item, FontLibrary& fonts);
    // A tintable UI picture drawn from the atlas at its drawn size, in the text's batch; false
    // when it is drawn as a texture of its own instead.
    bool AddTintedSprite(const DrawList::UiItem& item, TextureCache& textures, engine::Log& log);
    void UploadAtlas();

    GlProgram _program;
    GLint _uScreen = -1;
    GLuint _vao = 0, _vbo = 0;
    GLuint _atlasTexture = 0;
    GlyphAtlas _atlas;
    TextLayout _layout;
    std::vector<Vertex> _vertices;
    GLuint _bound = 0;
    int _calls = 0;
};
