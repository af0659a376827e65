// Any bytes as a picture from outside the app (a frame of an image-folder camera, a card image of
// virtual?assets=): the header check, then, for what it lets through, the decoder that the camera
// sources use. A refusal always names the file, and a decoded picture has the size that the
// header check read. The BMP and JPEG readers also get the bytes straight from memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/image/ImageFile.h"
#include "backend/jpeg/JpegImage.h"
#include "backend/jpeg/JpegLayout.h"
#include "fuzz/FuzzSupport.h"
#include "tracking/cv/camera/ImageFileHeader.h"

namespace {
// Larger pictures pass the header check but are not decoded here: a fuzzer run decodes
// thousands, and the limit's own edge is the header check's, tested apart.
constexpr int64_t MAX_FUZZ_PIXELS = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = fuzzsupport::WriteScratch("frame.img", data, size).string();

    ::cv::Size declared;
    std::string error;
    if (!tracking::cv::ImageFileHeader::CheckDecodable(file, declared, error)) {
        if (error.find(file) == std::string::npos) {
            std::abort();  // every refusal names the file
        }
    } else if (int64_t(declared.width) * declared.height <= MAX_FUZZ_PIXELS) {
        imagefile::Image image;
        if (imagefile::Read(file, image, error)) {
            if (image.width != declared.width || image.height != declared.height ||
                image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
                std::abort();  // the decoder read another size than the header check
            }
        } else if (error.rfind(file + ": ", 0) != 0) {
            std::abort();
        }
    }

    // The readers on bytes in memory, whatever the header says (their own checks only).
    imagefile::Image bmp;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M' &&
        imagefile::DecodeBmp(bytes, "frame.bmp", bmp, error) &&
        bmp.rgba.size() != size_t(bmp.width) * size_t(bmp.height) * 4) {
        std::abort();
    }
    const backend::JpegLayout layout = backend::JpegLayout::Of(data, size);
    if (layout.scans > backend::JpegLayout::MAX_SCANS + 1) {
        std::abort();  // the walk stops once past the limit
    }
    if (layout.frame && int64_t(layout.width) * layout.height <= MAX_FUZZ_PIXELS) {
        if (auto jpeg = backend::JpegImage::Decode(std::string_view(bytes), error)) {
            if (jpeg->width != layout.width || jpeg->height != layout.height) {
                std::abort();  // the decoder and the marker walk disagree on the size
            }
        }
    }
    return 0;
}
