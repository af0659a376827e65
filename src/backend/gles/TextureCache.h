#pragma once

#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class ImageTexture;
class Log;
}  // namespace engine

// GL textures for what the UI shows: the UI art by name (PNG files in one folder, loaded on first
// use; a missing or broken file is reported once and the widget shows its colour alone), and
// run-time image textures, uploaded with their mipmaps again whenever their revision moves.
// Textures of images nobody holds any more are deleted by Collect().
class TextureCache {
public:
    explicit TextureCache(std::filesystem::path uiArtDir);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // 0 when the sprite cannot be shown.
    GLuint Sprite(std::string_view name, engine::Log& log);
    // A tintable sprite (white where it is drawn, so only its alpha counts) as its coverage, for
    // drawing from the glyph atlas with the text; null for a sprite in colours or a missing one.
    struct Coverage {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;  // rows from the top
        uint64_t id = 0;             // unique among the sprites
    };
    const Coverage* TintCoverage(std::string_view name, engine::Log& log);
    GLuint Image(const std::shared_ptr<engine::ImageTexture>& image);
    GLuint White();
    void Collect();
    const std::filesystem::path& UiArtDir() const { return _uiArtDir; }

private:
    struct Uploaded {
        std::weak_ptr<engine::ImageTexture> image;
        GLuint texture = 0;
        uint64_t revision = 0;
    };
    std::filesystem::path _uiArtDir;
    std::unordered_map<std::string, GLuint> _sprites;                      // 0: known to be missing
    std::unordered_map<std::string, std::unique_ptr<Coverage>> _coverage;  // null: not tintable
    std::unordered_map<const engine::ImageTexture*, Uploaded> _images;
    GLuint _white = 0;
};
