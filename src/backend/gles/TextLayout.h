#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/TextLabel.h"

class FontFace;

// Lays UTF-8 text out in a box: paragraphs split at "\n", shaped by HarfBuzz, wrapped greedily at
// spaces to the box's width (a single word wider than the box stays whole and overflows), each line
// aligned left, centred or right, and the block aligned top, middle or bottom. Lines that do not
// fit the box's height still appear (the label overflows rather than loses words).
struct TextLayout {
    struct Glyph {
        uint32_t glyph = 0;
        float x = 0, y = 0;  // pen position on the baseline, pixels from the box's top-left, y down
    };
    struct Line {
        float width = 0;     // without trailing spaces
        float baseline = 0;  // y of the baseline from the box's top
        size_t firstGlyph = 0, glyphCount = 0;
    };
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    float lineHeight = 0;

    void Build(FontFace& face, std::string_view text, int pixelSize, float boxWidth,
               float boxHeight, engine::TextAlign align, engine::TextVerticalAlign verticalAlign);
};
