/*
 * Compresses RGBA pixels to JPEG bytes in memory through one libjpeg-turbo handle, made in the
 * constructor and reused for each picture. Encode only unwraps a texture and passes it to
 * EncodeRgba, which does the work. Errors are thrown as exceptions, so a returned string is a
 * complete JPEG.
 */
#include "backend/jpeg/TurboJpegEncoder.h"

#include <turbojpeg.h>

#include <stdexcept>

#include "engine/render/ImageTexture.h"

namespace backend {

namespace {
// Below this quality the colour planes are halved both ways, as most cameras do.
constexpr int FULL_CHROMA_QUALITY = 90;
}  // namespace

TurboJpegEncoder::TurboJpegEncoder() : _handle(tjInitCompress()) {
    if (!_handle) {
        throw std::runtime_error(std::string("cannot start the JPEG encoder: ") +
                                 tjGetErrorStr2(nullptr));
    }
}

TurboJpegEncoder::~TurboJpegEncoder() {
    tjDestroy(_handle);
}

std::string TurboJpegEncoder::Encode(const engine::ImageTexture& texture, int quality) {
    if (texture.Empty()) {
        throw std::runtime_error("the image texture holds no pixels (it was released)");
    }
    return EncodeRgba(texture.Pixels().data(), texture.Width(), texture.Height(), quality);
}

std::string TurboJpegEncoder::EncodeRgba(const unsigned char* rgba, int width, int height,
                                         int quality) {
    if (quality < 1 || quality > 100) {
        throw std::invalid_argument("JPEG quality " + std::to_string(quality) +
                                    " is outside 1..100");
    }
    // Starting from null makes the library allocate the output itself, so it has to be released
    // with tjFree on both paths.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Quality 90 keeps full colour; at 89 a 16x16 block carries only 8x8 samples in each colour
    // plane.
    int subsampling = quality >= FULL_CHROMA_QUALITY ? TJSAMP_444 : TJSAMP_420;
    if (tjCompress2(_handle, rgba, width, 0, height, TJPF_RGBA, &out, &size, subsampling, quality,
                    TJFLAG_ACCURATEDCT) != 0) {
        std::string reason = tjGetErrorStr2(_handle);
        tjFree(out);
        throw std::runtime_error("JPEG encoding of a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " image failed: " + reason);
    }
    // The bytes are copied by length, since JPEG data may contain zeros, and before the library's
    // buffer is freed.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return bytes;
}

}  // namespace backend
