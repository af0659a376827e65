#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ImageTexture;
}

// PNG files in and out, always as 8-bit RGBA with rows from the top (any PNG colour type is
// converted on reading). Errors name the file and what is wrong with it.
namespace pngfile {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // 4 × width × height bytes
};

bool Read(const std::filesystem::path& file, Image& out, std::string& error);
// Written to a temporary file beside the target, then renamed over it, so a reader never sees
// half a picture.
bool Write(const std::filesystem::path& file, int width, int height, const uint8_t* rgba,
           std::string& error);

// A PNG file as an image texture with its mipmaps built; null with `error` set if unreadable.
std::shared_ptr<engine::ImageTexture> LoadTexture(const std::filesystem::path& file,
                                                  std::string& error);
bool WriteTexture(const std::filesystem::path& file, const engine::ImageTexture& texture,
                  std::string& error);

}  // namespace pngfile
