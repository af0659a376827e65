// The renderer's text layout on its own, without a GL context: where a line wraps.
//
// Apart from the GL tests: under LeakSanitizer, this test in their program made the tracer crash at
// the exit of the screen tests (a bogus dynamic TLS range of a GL driver's thread, from the
// program's layout alone), so it has a program of its own.

#include <gtest/gtest.h>

#include <string>

#include "backend/gles/FontLibrary.h"
#include "backend/gles/TextLayout.h"

namespace {

// The wrap point: a line breaks at its last space only when the next word no longer fits, so
// a box exactly as wide as the text holds it on one line and one a hair narrower breaks it.
TEST(TextWrap, BreaksOnlyWhenTheNextWordNoLongerFits) {
    FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Load(error)) << error;
    FontFace& face = fonts.Face(FontLibrary::Role::Body, false);
    auto layout = [&](const char* text, float width) {
        TextLayout l;
        l.Build(face, text, 32, width, 400.0f, engine::TextAlign::Left,
                engine::TextVerticalAlign::Top);
        return l;
    };
    const float whole = layout("Dino Rex", 10000.0f).lines.at(0).width;
    const float first = layout("Dino", 10000.0f).lines.at(0).width;
    ASSERT_GT(whole, first);

    const TextLayout exact = layout("Dino Rex", whole);
    ASSERT_EQ(exact.lines.size(), 1u);
    EXPECT_FLOAT_EQ(exact.lines[0].width, whole);
    EXPECT_EQ(layout("Dino Rex ", whole).lines.size(), 1u) << "a trailing space takes no room";

    const TextLayout narrower = layout("Dino Rex", whole - 0.5f);
    ASSERT_EQ(narrower.lines.size(), 2u);
    EXPECT_FLOAT_EQ(narrower.lines[0].width, first) << "the first line ends before the space";
    EXPECT_EQ(narrower.lines[0].glyphCount, 5u) << "\"Dino \" on the first line";
    EXPECT_EQ(narrower.lines[1].glyphCount, 3u) << "\"Rex\" on the second";
    EXPECT_FLOAT_EQ(narrower.glyphs[narrower.lines[1].firstGlyph].x, 0.0f)
        << "the second line starts at the left edge";
}

}  // namespace
