/*
 * Looks a glyph up by face, size and index, and on a miss rasterises it through FontFace and hands
 * it to Place, which copies the coverage onto the current shelf and widens the range of dirty
 * rows. Running out of rows only sets _full, because emptying at once would invalidate coordinates
 * the frame already uses. BeginFrame must therefore run before a frame's first lookup.
 */
#include "backend/gles/GlyphAtlas.h"

#include <algorithm>

#include "backend/gles/FontFace.h"

namespace {
constexpr int PADDING = 1;
}

GlyphAtlas::GlyphAtlas(int size) : _size(size), _pixels(static_cast<size_t>(size) * size, 0) {}

void GlyphAtlas::Reset() {
    std::fill(_pixels.begin(), _pixels.end(), uint8_t{0});
    _entries.clear();
    _shelfX = _shelfY = _shelfHeight = 0;
    _full = false;
    ++_resets;
    // The whole image counts as changed, so old coverage is wiped from the texture too.
    _dirtyFirst = 0;
    _dirtyEnd = _size;
}

void GlyphAtlas::BeginFrame() {
    if (_full) {
        Reset();
    }
}

void GlyphAtlas::ClearDirty() {
    _dirtyFirst = _dirtyEnd = 0;
}

const GlyphAtlas::Entry& GlyphAtlas::Get(FontFace& face, uint32_t glyph, int pixelSize) {
    // Face id from bit 56, size in bits 32 to 47, glyph index below; ids under 128 leave the top
    // bit to GetImage's keys.
    uint64_t key = (static_cast<uint64_t>(face.Id()) << 56) |
                   (static_cast<uint64_t>(pixelSize & 0xFFFF) << 32) | glyph;
    auto found = _entries.find(key);
    if (found != _entries.end()) {
        return found->second;
    }
    static const Entry NONE;
    FontFace::Bitmap bitmap;
    if (!face.Render(glyph, pixelSize, bitmap)) {
        return _entries[key] = NONE;
    }
    Entry entry;
    entry.left = bitmap.left;
    entry.top = bitmap.top;
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    return Place(key, entry, bitmap.coverage);
}

const GlyphAtlas::Entry& GlyphAtlas::Place(uint64_t key, Entry entry,
                                           const std::vector<uint8_t>& coverage) {
    static const Entry NONE;
    if (entry.width == 0 || entry.height == 0) {
        return _entries[key] = entry;  // nothing to draw, but it is known
    }
    if (entry.width + PADDING > _size || entry.height + PADDING > _size) {
        return NONE;
    }
    // At _shelfX 2040 in a 2048 atlas, a width of 10 needs 2051, so a new shelf starts below the
    // tallest entry.
    if (_shelfX + entry.width + PADDING > _size) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + entry.height + PADDING > _size) {
        _full = true;  // emptied next frame; this one is left out of this one
        return NONE;
    }
    entry.x = _shelfX;
    entry.y = _shelfY;
    entry.valid = true;
    for (int row = 0; row < entry.height; ++row) {
        std::copy_n(coverage.begin() + static_cast<ptrdiff_t>(row) * entry.width, entry.width,
                    _pixels.begin() + static_cast<ptrdiff_t>(entry.y + row) * _size + entry.x);
    }
    _shelfX += entry.width + PADDING;
    _shelfHeight = std::max(_shelfHeight, entry.height + PADDING);
    // An empty range is replaced, since a minimum with its 0 would mark the rows from the top
    // down.
    if (_dirtyFirst == _dirtyEnd) {
        _dirtyFirst = entry.y;
        _dirtyEnd = entry.y + entry.height;
    } else {
        _dirtyFirst = std::min(_dirtyFirst, entry.y);
        _dirtyEnd = std::max(_dirtyEnd, entry.y + entry.height);
    }
    return _entries[key] = entry;
}
