/*
 * Holds RGBA pixels with their mip chain and keeps a process-wide count of the textures that still
 * own memory. The constructor allocates a zeroed base level; once a caller has filled it,
 * BuildMipmaps derives each smaller level from the one before. Later pixel writes leave those
 * levels stale until it runs again. An empty level list marks a released texture.
 */
#include "engine/render/ImageTexture.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
std::atomic<std::size_t> g_liveTextures{0};
}

ImageTexture::ImageTexture(int width, int height) : _width(width), _height(height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        throw std::invalid_argument("image texture size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is outside 1..16384");
    }
    _levels.emplace_back(static_cast<std::size_t>(width) * height * 4, uint8_t{0});
    // Counted last: if the size check or the allocation throws, no destructor runs to take the
    // count back.
    ++g_liveTextures;
}

ImageTexture::~ImageTexture() {
    Release();
}

int ImageTexture::MipWidth(int baseWidth, int level) {
    // Shifting equals halving and rounding down once per level, as BuildMipmaps does: 5 at level 1
    // gives 2.
    return std::max(1, baseWidth >> level);
}

void ImageTexture::BuildMipmaps() {
    if (_levels.empty()) {
        return;
    }
    _levels.resize(1);
    int w = _width;
    int h = _height;
    while (w > 1 || h > 1) {
        const uint8_t* src = _levels.back().data();
        int nw = std::max(1, w / 2);
        int nh = std::max(1, h / 2);
        std::vector<uint8_t> level(static_cast<std::size_t>(nw) * nh * 4);
        const std::size_t srcRow = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < nh; ++y) {
            // An odd last row or column is averaged with itself.
            const uint8_t* row0 = src + static_cast<std::size_t>(std::min(2 * y, h - 1)) * srcRow;
            const uint8_t* row1 =
                src + static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * srcRow;
            uint8_t* out = level.data() + static_cast<std::size_t>(y) * nw * 4;
            for (int x = 0; x < nw; ++x, out += 4) {
                // When w is 1, the clamp makes both samples column 0, so a 1×4 level still shrinks
                // to 1×2.
                std::size_t a = static_cast<std::size_t>(std::min(2 * x, w - 1)) * 4;
                std::size_t b = static_cast<std::size_t>(std::min(2 * x + 1, w - 1)) * 4;
                for (int c = 0; c < 4; ++c) {
                    // The + 2 rounds to nearest: 0, 0, 1, 1 gives 4 >> 2 = 1.
                    out[c] = static_cast<uint8_t>(
                        (row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c] + 2) >> 2);
                }
            }
        }
        _levels.push_back(std::move(level));
        w = nw;
        h = nh;
    }
    ++_revision;
}

void ImageTexture::Release() {
    // The destructor also comes through here, so this keeps a texture from being uncounted twice.
    if (_levels.empty()) {
        return;
    }
    // Swapping with an empty temporary also gives up the outer vector's capacity, which clear()
    // would keep.
    std::vector<std::vector<uint8_t>>().swap(_levels);
    --g_liveTextures;
    ++_revision;
}

std::size_t ImageTexture::LiveCount() {
    return g_liveTextures.load();
}

}  // namespace engine
