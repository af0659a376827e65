#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct hb_buffer_t;

// One font file opened with FreeType and shaped with HarfBuzz, at any pixel size. Shaping turns
// UTF-8 text (invalid sequences become U+FFFD) into glyphs with advances; rendering rasterises one
// glyph into an 8-bit coverage bitmap. Sizes are whole pixels.
class FontFace {
public:
    struct ShapedGlyph {
        uint32_t glyph = 0;
        uint32_t cluster = 0;  // byte offset of the character it starts at
        float advance = 0;     // pixels
        float xOffset = 0;
        float yOffset = 0;  // pixels, y up
    };
    struct Metrics {
        float ascender = 0;   // above the baseline, pixels
        float descender = 0;  // below the baseline, positive pixels
        float lineHeight = 0;
    };
    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;  // from the pen position to the bitmap's top-left, y up
        std::vector<uint8_t> coverage;
    };

    // Opens the file; null with `error` naming it when FreeType cannot read it.
    static std::unique_ptr<FontFace> Open(FT_LibraryRec_* library,
                                          const std::filesystem::path& file, int id,
                                          std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int Id() const { return _id; }
    const std::string& FamilyName() const { return _family; }
    const std::filesystem::path& File() const { return _file; }
    void Shape(std::string_view utf8, int pixelSize, std::vector<ShapedGlyph>& out);
    Metrics GetMetrics(int pixelSize);
    bool Render(uint32_t glyph, int pixelSize, Bitmap& out);

private:
    FontFace() = default;
    void SetSize(int pixelSize);

    int _id = 0;
    std::filesystem::path _file;
    std::string _family;
    FT_FaceRec_* _face = nullptr;
    hb_font_t* _font = nullptr;
    hb_buffer_t* _buffer = nullptr;
    int _size = 0;
};
