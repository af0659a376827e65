/*
 * Decodes a JPEG held in memory to packed RGBA in two passes over the same bytes: the header gives
 * the size for the buffer, then the full decode fills it. Failure in either pass returns nothing,
 * with the library's reason in the message.
 */
#include "backend/jpeg/JpegImage.h"

#include <turbojpeg.h>

#include <memory>

namespace backend {

namespace {
const char* SubsamplingName(int subsampling) {
    switch (subsampling) {
        case TJSAMP_444:
            return "4:4:4";
        case TJSAMP_422:
            return "4:2:2";
        case TJSAMP_420:
            return "4:2:0";
        case TJSAMP_GRAY:
            return "grey";
        case TJSAMP_440:
            return "4:4:0";
        case TJSAMP_411:
            return "4:1:1";
        default:
            return "unknown";
    }
}
}  // namespace

std::optional<JpegImage> JpegImage::Decode(std::string_view bytes, std::string& error) {
    // Owning the handle here releases it on each return path below.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0) {
        error = std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get());
        return std::nullopt;
    }
    JpegImage image;
    image.width = width;
    image.height = height;
    image.subsampling = SubsamplingName(subsampling);
    // The cast makes the product size_t: 30000 x 30000 x 4 is 3.6 billion, too large for an int.
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    // A pitch of 0 means width * 4 bytes a row, matching the buffer's size exactly.
    if (tjDecompress2(handle.get(), data, bytes.size(), image.rgba.data(), width, 0, height,
                      TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0) {
        error = std::string("cannot decode the JPEG: ") + tjGetErrorStr2(handle.get());
        return std::nullopt;
    }
    return image;
}

}  // namespace backend
