/*
 * Decodes JPEG bytes to RGBA with libjpeg-turbo, running the cheap checks before the costly work.
 * A walk over the markers first rules out data without a size or with too many scans, then the
 * library reads the header, and only then is the pixel buffer allocated and filled. Each refusal
 * returns nothing and leaves its reason in `error`.
 */
#include "backend/jpeg/JpegImage.h"

#include <turbojpeg.h>

#include <memory>
#include <string>

#include "backend/jpeg/JpegLayout.h"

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
    // The deleter is tjDestroy, so every return below frees the decompressor.
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle) {
        error = tjGetErrorStr2(nullptr);
        return std::nullopt;
    }
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const JpegLayout layout = JpegLayout::Of(data, bytes.size());
    if (!layout.frame || layout.width == 0 || layout.height == 0) {
        error = "not a readable JPEG: it has no frame header with its size (cut short or damaged)";
        return std::nullopt;
    }
    // Checked before decoding because scans, not file size, set the cost: 100 still pass, 101 are
    // refused.
    if (layout.scans > JpegLayout::MAX_SCANS) {
        error = "a JPEG of more than " + std::to_string(JpegLayout::MAX_SCANS) +
                " scans is not read (a progressive one has about ten); save it again as a plain "
                "JPEG or PNG";
        return std::nullopt;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0) {
        error = std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get());
        return std::nullopt;
    }
    // TurboJPEG cannot convert these two colour spaces to RGBA, so they are refused here with
    // advice.
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        error = "a CMYK JPEG (colours for printing) is not read; save it as an RGB JPEG or PNG";
        return std::nullopt;
    }
    JpegImage image;
    image.width = width;
    image.height = height;
    image.subsampling = SubsamplingName(subsampling);
    // The cast comes first so the product is computed in size_t: 30000 × 30000 × 4 would overflow
    // an int.
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    // Pitch 0 means rows packed at width × 4 bytes, matching the buffer's size.
    if (tjDecompress2(handle.get(), data, bytes.size(), image.rgba.data(), width, 0, height,
                      TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0) {
        error = std::string("cannot decode the JPEG: ") + tjGetErrorStr2(handle.get());
        return std::nullopt;
    }
    return image;
}

}  // namespace backend
