/*
 * Loads, uploads and remembers textures, so that a lookup reaches the disk or uploads pixels only
 * when something is new. Sprites and coverages are kept by name for the cache's lifetime, failures
 * included. Run-time images are kept by address with a weak pointer and a revision, which decide
 * when Image uploads again. Sprite, Image, White, Collect and the destructor call GL, so the
 * context must be current for them.
 */
#include "backend/gles/TextureCache.h"

#include "backend/image/PngFile.h"
#include "engine/Log.h"
#include "engine/render/ImageTexture.h"

namespace {

// Fills the given texture, or a new one when it is 0, and returns its name; the texture stays
// bound afterwards.
GLuint Upload(const engine::ImageTexture& image, GLuint texture) {
    if (!texture) {
        glGenTextures(1, &texture);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int levels = image.MipLevelCount();
    for (int level = 0; level < levels; ++level) {
        int w = engine::ImageTexture::MipWidth(image.Width(), level);
        int h = engine::ImageTexture::MipWidth(image.Height(), level);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.MipLevel(level).data());
    }
    // GL expects levels down to 1 × 1 unless told otherwise, and a shorter chain would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

TextureCache::TextureCache(std::filesystem::path uiArtDir) : _uiArtDir(std::move(uiArtDir)) {}

TextureCache::~TextureCache() {
    for (auto& [name, texture] : _sprites) {
        if (texture) {
            glDeleteTextures(1, &texture);
        }
    }
    for (auto& [key, uploaded] : _images) {
        glDeleteTextures(1, &uploaded.texture);
    }
    if (_white) {
        glDeleteTextures(1, &_white);
    }
}

GLuint TextureCache::White() {
    if (!_white) {
        engine::ImageTexture white(1, 1);
        white.Pixels() = {255, 255, 255, 255};
        _white = Upload(white, 0);
    }
    return _white;
}

GLuint TextureCache::Sprite(std::string_view name, engine::Log& log) {
    auto found = _sprites.find(std::string(name));
    if (found != _sprites.end()) {
        return found->second;
    }
    std::string error;
    std::filesystem::path file = _uiArtDir / (std::string(name) + ".png");
    std::shared_ptr<engine::ImageTexture> image = pngfile::LoadTexture(file, error);
    GLuint texture = 0;
    if (image) {
        texture = Upload(*image, 0);
    } else {
        log.Warning("Renderer: the UI image '" + std::string(name) + "' cannot be shown: " + error);
    }
    // A failure is stored as 0, so later calls neither read the file nor log again.
    _sprites.emplace(std::string(name), texture);
    return texture;
}

const TextureCache::Coverage* TextureCache::TintCoverage(std::string_view name, engine::Log& log) {
    auto found = _coverage.find(std::string(name));
    if (found != _coverage.end()) {
        return found->second.get();
    }
    std::unique_ptr<Coverage> coverage;
    std::string error;
    std::shared_ptr<engine::ImageTexture> image =
        pngfile::LoadTexture(_uiArtDir / (std::string(name) + ".png"), error);
    if (image && !image->Empty()) {
        const std::vector<uint8_t>& rgba = image->Pixels();
        bool white = true;
        for (size_t i = 0; i + 3 < rgba.size() && white; i += 4) {
            // Fully transparent pixels may have any colour; the others need 250 or more in red,
            // green and blue. One pixel of (249, 255, 255, 10) makes the sprite count as coloured
            // and ends the loop.
            white =
                rgba[i + 3] == 0 || (rgba[i] >= 250 && rgba[i + 1] >= 250 && rgba[i + 2] >= 250);
        }
        if (white) {
            coverage = std::make_unique<Coverage>();
            coverage->width = image->Width();
            coverage->height = image->Height();
            coverage->alpha.resize(rgba.size() / 4);
            for (size_t i = 0; i < coverage->alpha.size(); ++i) {
                coverage->alpha[i] = rgba[4 * i + 3];
            }
            // Taken before the insertion below, from a map that only grows, so no two sprites
            // share an id: the third name asked for gets 3.
            coverage->id = _coverage.size() + 1;
        }
    } else if (!image) {
        log.Warning("Renderer: the UI image '" + std::string(name) + "' cannot be shown: " + error);
    }
    return _coverage.emplace(std::string(name), std::move(coverage)).first->second.get();
}

GLuint TextureCache::Image(const std::shared_ptr<engine::ImageTexture>& image) {
    if (!image || image->Empty()) {
        return 0;
    }
    Uploaded& entry = _images[image.get()];
    if (entry.image.lock() != image) {  // a new image at a reused address
        entry.image = image;
        // One off the image's own revision, so the test below uploads the new image into the old
        // texture.
        entry.revision = image->Revision() + 1;
    }
    if (!entry.texture || entry.revision != image->Revision()) {
        entry.texture = Upload(*image, entry.texture);
        entry.revision = image->Revision();
    }
    return entry.texture;
}

void TextureCache::Collect() {
    for (auto it = _images.begin(); it != _images.end();) {
        if (it->second.image.expired()) {
            // The texture goes first, because erasing the entry does not free it.
            glDeleteTextures(1, &it->second.texture);
            it = _images.erase(it);
        } else {
            ++it;
        }
    }
}
