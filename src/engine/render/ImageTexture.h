#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A picture made at run time (a screenshot, a decoded image): 8-bit RGBA, rows from the top, no
// padding, with a full mipmap chain kept beside the base level. The pixels stay readable on the
// CPU; a renderer uploads them when it first draws the texture. Release() frees the memory at once
// (the object stays, empty); the live count tells how many textures hold pixels right now.
class ImageTexture {
public:
    ImageTexture(int width, int height);
    ~ImageTexture();
    ImageTexture(const ImageTexture&) = delete;
    ImageTexture& operator=(const ImageTexture&) = delete;

    // [SECTION] size and pixels
    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _levels.empty(); }
    // The base level, 4 × width × height bytes.
    std::vector<uint8_t>& Pixels() { return _levels.front(); }
    const std::vector<uint8_t>& Pixels() const { return _levels.front(); }
    // Changes count up every time the pixels were written, so a renderer knows to upload again.
    uint64_t Revision() const { return _revision; }
    void MarkChanged() { ++_revision; }

    // [SECTION] mipmaps
    // Rebuilds every level below the base by 2×2 box filtering, down to 1×1.
    void BuildMipmaps();
    int MipLevelCount() const { return static_cast<int>(_levels.size()); }
    const std::vector<uint8_t>& MipLevel(int level) const { return _levels.at(level); }
    static int MipWidth(int baseWidth, int level);

    // [SECTION] lifetime
    // Frees the pixels now; further reads see an empty texture.
    void Release();
    // Textures that currently hold pixels, over the whole process.
    static std::size_t LiveCount();

private:
    int _width;
    int _height;
    uint64_t _revision = 0;
    std::vector<std::vector<uint8_t>> _levels;
};

}  // namespace engine
