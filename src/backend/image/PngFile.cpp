/*
 * Moves pictures between PNG files and memory with libpng's simplified API, and wraps the same two
 * operations for engine textures. LoadTexture builds on Read and WriteTexture on Write, so format
 * handling and file errors stay in one place. Failures come back as false or null with the message
 * set.
 */
#include "backend/image/PngFile.h"

#include <png.h>

#include <cstring>
#include <system_error>

#include "engine/render/ImageTexture.h"

namespace fs = std::filesystem;

namespace pngfile {

bool Read(const fs::path& file, Image& out, std::string& error) {
    png_image image;
    // libpng expects a cleared structure with its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = file.string() + ": not a readable PNG file (" + image.message + ")";
        return false;
    }
    // Set after the header is read and before the size is computed, as PNG_IMAGE_SIZE depends on
    // it: 2x3 pixels in RGBA need 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top. No background colour is needed
    // because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        error = file.string() + ": broken PNG data (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    out = std::move(result);
    return true;
}

bool Write(const fs::path& file, int width, int height, const uint8_t* rgba, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "an empty picture cannot be written to " + file.string();
        return false;
    }
    fs::path temporary = file;
    // Appended to the full name, so a.png becomes a.png.part in the same folder and the rename
    // need not cross file systems.
    temporary += ".part";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgba, 0, nullptr)) {
        error = "cannot write " + temporary.string() + " (" + image.message +
                "): check that the folder exists and is writable";
        // The error-code form keeps a failed clean-up from throwing; the message above is already
        // complete.
        std::error_code ec;
        fs::remove(temporary, ec);
        return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        // The message is built before the clean-up, which reuses and overwrites `ec`.
        error = "cannot move " + temporary.string() + " to " + file.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::shared_ptr<engine::ImageTexture> LoadTexture(const fs::path& file, std::string& error) {
    Image image;
    if (!Read(file, image, error)) {
        return nullptr;
    }
    auto texture = std::make_shared<engine::ImageTexture>(image.width, image.height);
    texture->Pixels() = std::move(image.rgba);
    texture->BuildMipmaps();
    texture->MarkChanged();
    return texture;
}

bool WriteTexture(const fs::path& file, const engine::ImageTexture& texture, std::string& error) {
    if (texture.Empty()) {
        error = "the picture for " + file.string() + " has been released";
        return false;
    }
    return Write(file, texture.Width(), texture.Height(), texture.Pixels().data(), error);
}

}  // namespace pngfile
