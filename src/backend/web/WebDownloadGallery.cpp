#include "backend/web/WebDownloadGallery.h"

#include <stdexcept>

#include "backend/web/WebDownload.h"
#include "services/FileName.h"

namespace {
constexpr int GALLERY_JPEG_QUALITY = 100;
}

void WebDownloadGallery::SaveImage(const engine::ImageTexture& texture, const std::string& album,
                                   const std::string& fileName) {
    std::vector<std::string> trace{"WebDownloadGallery::SaveImage(album \"" + album +
                                   "\", file \"" + fileName + "\")"};
    std::string why;
    if (!services::IsPlainFileName(album, why)) {
        throw services::GalleryError(album, "the album is not a plain folder name: " + why, trace);
    }
    if (!services::IsPlainFileName(fileName, why)) {
        throw services::GalleryError(fileName, why, trace);
    }
    if (!services::IsJpegFileName(fileName)) {
        throw services::GalleryError(fileName, "only JPEG images (.jpg, .jpeg) can be saved",
                                     trace);
    }
    std::string bytes;
    try {
        bytes = _encoder.Encode(texture, GALLERY_JPEG_QUALITY);
    } catch (const std::exception& e) {
        trace.push_back("JpegEncoder::Encode");
        throw services::GalleryError(fileName, e.what(), trace);
    }
    std::string error;
    if (!WebDownload(fileName, bytes, "image/jpeg", error)) {
        trace.push_back("WebDownload");
        throw services::GalleryError(fileName, "the browser did not take the download: " + error,
                                     trace);
    }
}
