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
    ++g_liveTextures;
}

ImageTexture::~ImageTexture() {
    Release();
}

int ImageTexture::MipWidth(int baseWidth, int level) {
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
        const std::vector<uint8_t>& src = _levels.back();
        int nw = std::max(1, w / 2);
        int nh = std::max(1, h / 2);
        std::vector<uint8_t> dst(static_cast<std::size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y) {
            int y0 = std::min(2 * y, h - 1);
            int y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                int x0 = std::min(2 * x, w - 1);
                int x1 = std::min(2 * x + 1, w - 1);
                for (int c = 0; c < 4; ++c) {
                    int sum = src[(static_cast<std::size_t>(y0) * w + x0) * 4 + c] +
                              src[(static_cast<std::size_t>(y0) * w + x1) * 4 + c] +
                              src[(static_cast<std::size_t>(y1) * w + x0) * 4 + c] +
                              src[(static_cast<std::size_t>(y1) * w + x1) * 4 + c];
                    dst[(static_cast<std::size_t>(y) * nw + x) * 4 + c] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        _levels.push_back(std::move(dst));
        w = nw;
        h = nh;
    }
    ++_revision;
}

void ImageTexture::Release() {
    if (_levels.empty()) {
        return;
    }
    std::vector<std::vector<uint8_t>>().swap(_levels);
    --g_liveTextures;
    ++_revision;
}

std::size_t ImageTexture::LiveCount() {
    return g_liveTextures.load();
}

}  // namespace engine
