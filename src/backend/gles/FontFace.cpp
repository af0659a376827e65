/*
 * Keeps a FreeType face and the HarfBuzz font built on it at the same pixel size. Shaping, metrics
 * and rendering each go through SetSize first, so callers may mix sizes freely at the cost of a
 * resize on each change. The glyph numbers Shape returns are indices into this font file, not
 * Unicode values, and Render takes them as they are.
 */
#include "backend/gles/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>

std::unique_ptr<FontFace> FontFace::Open(FT_LibraryRec_* library, const std::filesystem::path& file,
                                         int id, std::string& error) {
    std::unique_ptr<FontFace> face(new FontFace);
    face->_id = id;
    face->_file = file;
    if (FT_New_Face(library, file.c_str(), 0, &face->_face) != 0) {
        face->_face = nullptr;
        error = "cannot read the font file " + file.string();
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->_face)) {
        error = "the font file " + file.string() + " is not a scalable font";
        return nullptr;
    }
    face->_family = face->_face->family_name ? face->_face->family_name : "";
    // HarfBuzz takes its scale from the face, so the face needs some size before the font is made;
    // later calls replace it.
    face->SetSize(32);
    face->_font = hb_ft_font_create_referenced(face->_face);
    face->_buffer = hb_buffer_create();
    return face;
}

FontFace::~FontFace() {
    if (_buffer) {
        hb_buffer_destroy(_buffer);
    }
    if (_font) {
        hb_font_destroy(_font);  // drops its reference on the face
    }
    if (_face) {
        FT_Done_Face(_face);
    }
}

// Without hb_ft_font_changed, HarfBuzz would go on shaping at the previous scale. During Open
// there is no HarfBuzz font yet, so that step is skipped.
void FontFace::SetSize(int pixelSize) {
    if (pixelSize == _size) {
        return;
    }
    FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixelSize));
    _size = pixelSize;
    if (_font) {
        hb_ft_font_changed(_font);
    }
}

void FontFace::Shape(std::string_view utf8, int pixelSize, std::vector<ShapedGlyph>& out) {
    out.clear();
    SetSize(pixelSize);
    hb_buffer_clear_contents(_buffer);
    hb_buffer_add_utf8(_buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                       static_cast<int>(utf8.size()));
    hb_buffer_guess_segment_properties(_buffer);
    hb_shape(_font, _buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(_buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(_buffer, &count);
    out.reserve(count);
    // Positions come in 64ths of a pixel: an x_advance of 832 becomes 13.0.
    for (unsigned i = 0; i < count; ++i) {
        out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance / 64.0f,
                       pos[i].x_offset / 64.0f, pos[i].y_offset / 64.0f});
    }
}

FontFace::Metrics FontFace::GetMetrics(int pixelSize) {
    SetSize(pixelSize);
    const FT_Size_Metrics& m = _face->size->metrics;
    return {m.ascender / 64.0f, -m.descender / 64.0f, m.height / 64.0f};
}

bool FontFace::Render(uint32_t glyph, int pixelSize, Bitmap& out) {
    SetSize(pixelSize);
    if (FT_Load_Glyph(_face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bitmap = _face->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = _face->glyph->bitmap_left;
    out.top = _face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // FreeType may pad its rows, while coverage is stored tightly: with width 5 and pitch 8,
        // row 2 is read from byte 16 and written at 10. A glyph without ink, such as a space, has
        // no rows and still returns true.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width,
                  out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}
