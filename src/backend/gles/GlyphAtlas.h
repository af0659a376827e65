#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class FontFace;

// Rasterised glyphs packed into one 8-bit coverage image, shelf by shelf. The renderer uploads the
// rows that changed (DirtyRows) before drawing. When the atlas is full it is emptied at the start
// of the next frame (BeginFrame) and refilled with what is drawn then.
class GlyphAtlas {
public:
    struct Entry {
        bool valid = false;
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas
        int left = 0, top = 0;                    // from the pen to the bitmap's top-left, y up
    };

    explicit GlyphAtlas(int size = 2048);

    void BeginFrame();
    // The glyph's place in the atlas, rasterising it on first use. Not valid when it has no
    // pixels (a space) or there is no room left in this frame.
    const Entry& Get(FontFace& face, uint32_t glyph, int pixelSize);

    int Size() const { return _size; }
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    // Rows [first, end) written since the last ClearDirty; first == end when none.
    int DirtyFirst() const { return _dirtyFirst; }
    int DirtyEnd() const { return _dirtyEnd; }
    void ClearDirty();
    size_t GlyphCount() const { return _entries.size(); }
    int Resets() const { return _resets; }

private:
    void Reset();

    int _size;
    std::vector<uint8_t> _pixels;
    std::unordered_map<uint64_t, Entry> _entries;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    bool _full = false;
    int _resets = 0;
    int _dirtyFirst = 0, _dirtyEnd = 0;
};
