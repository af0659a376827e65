#include "backend/gles/TextLayout.h"

#include "backend/gles/FontFace.h"

void TextLayout::Build(FontFace& face, std::string_view text, int pixelSize, float boxWidth,
                       float boxHeight, engine::TextAlign align,
                       engine::TextVerticalAlign verticalAlign) {
    glyphs.clear();
    lines.clear();
    FontFace::Metrics metrics = face.GetMetrics(pixelSize);
    lineHeight = metrics.lineHeight;

    // Each line's glyphs with pen x from the line's start; aligned after all lines are known.
    struct Pending {
        uint32_t glyph;
        float x, yOffset;
    };
    std::vector<Pending> pending;
    std::vector<FontFace::ShapedGlyph> shaped;
    auto endLine = [&](size_t first, float width) {
        Line line;
        line.firstGlyph = first;
        line.glyphCount = pending.size() - first;
        line.width = width;
        lines.push_back(line);
    };

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view paragraph = text.substr(start, end - start);
        face.Shape(paragraph, pixelSize, shaped);

        size_t lineFirst = pending.size();
        float x = 0;         // pen x in the current line
        float inkWidth = 0;  // width up to the last non-space glyph
        size_t breakAt = 0;  // index in `shaped` just after the last space of this line; 0: none
        size_t lineStartShaped = 0;
        for (size_t i = 0; i < shaped.size(); ++i) {
            const FontFace::ShapedGlyph& g = shaped[i];
            bool space = g.cluster < paragraph.size() && paragraph[g.cluster] == ' ';
            if (!space && x + g.advance > boxWidth && breakAt > lineStartShaped) {
                // Wrap after the last space of the line. A word alone wider than the box stays
                // whole and overflows it: a word broken in two reads worse than a long line.
                size_t cut = breakAt;
                size_t keep = cut - lineStartShaped;
                pending.resize(lineFirst + keep);
                float width = 0;
                for (size_t k = lineStartShaped; k < cut; ++k) {
                    bool s =
                        shaped[k].cluster < paragraph.size() && paragraph[shaped[k].cluster] == ' ';
                    float right =
                        (pending[lineFirst + (k - lineStartShaped)].x) + shaped[k].advance;
                    if (!s) {
                        width = right;
                    }
                }
                endLine(lineFirst, width);
                lineFirst = pending.size();
                lineStartShaped = cut;
                breakAt = 0;
                x = 0;
                inkWidth = 0;
                // Lay the glyphs after the cut again on the new line.
                for (size_t k = cut; k < i; ++k) {
                    pending.push_back({shaped[k].glyph, x + shaped[k].xOffset, shaped[k].yOffset});
                    x += shaped[k].advance;
                    inkWidth = x;
                }
            }
            pending.push_back({g.glyph, x + g.xOffset, g.yOffset});
            x += g.advance;
            if (space) {
                breakAt = i + 1;
            } else {
                inkWidth = x;
            }
        }
        endLine(lineFirst, inkWidth);
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }

    float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = 0;
    if (verticalAlign == engine::TextVerticalAlign::Middle) {
        top = (boxHeight - blockHeight) * 0.5f;
    } else if (verticalAlign == engine::TextVerticalAlign::Bottom) {
        top = boxHeight - blockHeight;
    }
    // The ascender and descender share the line's leading evenly, so one line sits centred.
    float leading = (lineHeight - metrics.ascender - metrics.descender) * 0.5f;
    glyphs.reserve(pending.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& line = lines[li];
        line.baseline = top + lineHeight * static_cast<float>(li) + leading + metrics.ascender;
        float left = 0;
        if (align == engine::TextAlign::Center) {
            left = (boxWidth - line.width) * 0.5f;
        } else if (align == engine::TextAlign::Right) {
            left = boxWidth - line.width;
        }
        for (size_t k = 0; k < line.glyphCount; ++k) {
            const Pending& p = pending[line.firstGlyph + k];
            glyphs.push_back({p.glyph, left + p.x, line.baseline - p.yOffset});
        }
    }
}
