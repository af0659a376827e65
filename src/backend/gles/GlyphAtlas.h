#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class FontFace;

// Rasterised glyphs, and the coverage of tintable UI pictures at the size they are drawn, packed
// into one 8-bit coverage image, shelf by shelf, so text and icons are drawn from one texture. The
// renderer uploads the rows that changed (DirtyRows) before drawing. When the atlas is full it is
// emptied at the start of the next frame (BeginFrame) and refilled with what is drawn then.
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
    // A picture's place under `key` (chosen by the caller, apart from glyphs' keys: the top bit
    // set), made by `draw` on first use: it fills width × height coverage values, row by row.
    // Not valid when there is no room left in this frame.
    template <class Draw>
    const Entry& GetImage(uint64_t key, int width, int height, Draw&& draw) {
        auto found = _entries.find(key);
        if (found != _entries.end()) {
            return found->second;
        }
        std::vector<uint8_t> coverage(static_cast<size_t>(width) * height);
        draw(coverage.data());
        Entry entry;
        entry.width = width;
        entry.height = height;
        return Place(key, entry, coverage);
    }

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
    // Copies `coverage` (entry.width × entry.height) into free room and keeps the entry.
    const Entry& Place(uint64_t key, Entry entry, const std::vector<uint8_t>& coverage);

    int _size;
    std::vector<uint8_t> _pixels;
    std::unordered_map<uint64_t, Entry> _entries;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    bool _full = false;
    int _resets = 0;
    int _dirtyFirst = 0, _dirtyEnd = 0;
};
