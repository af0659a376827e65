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
    if (bitmap.width == 0 || bitmap.height == 0) {
        return _entries[key] = entry;  // nothing to draw, but it is known
    }
    if (bitmap.width + PADDING > _size || bitmap.height + PADDING > _size) {
        return NONE;
    }
    if (_shelfX + bitmap.width + PADDING > _size) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + bitmap.height + PADDING > _size) {
        _full = true;  // emptied next frame; this glyph is left out of this one
        return NONE;
    }
    entry.x = _shelfX;
    entry.y = _shelfY;
    entry.valid = true;
    for (int row = 0; row < bitmap.height; ++row) {
        std::copy_n(bitmap.coverage.begin() + static_cast<ptrdiff_t>(row) * bitmap.width,
                    bitmap.width,
                    _pixels.begin() + static_cast<ptrdiff_t>(entry.y + row) * _size + entry.x);
    }
    _shelfX += bitmap.width + PADDING;
    _shelfHeight = std::max(_shelfHeight, bitmap.height + PADDING);
    if (_dirtyFirst == _dirtyEnd) {
        _dirtyFirst = entry.y;
        _dirtyEnd = entry.y + bitmap.height;
    } else {
        _dirtyFirst = std::min(_dirtyFirst, entry.y);
        _dirtyEnd = std::max(_dirtyEnd, entry.y + bitmap.height);
    }
    return _entries[key] = entry;
}
