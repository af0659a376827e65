#pragma once

#include "services/GalleryService.h"
#include "services/JpegEncoder.h"

// The gallery of a phone's browser: a saved photo is a download of the JPEG under the gallery's
// file name (the phone's Downloads or its own save sheet); there are no album folders in a
// browser, so the album is only checked. Nothing is uploaded.
class WebDownloadGallery : public services::GalleryService {
public:
    explicit WebDownloadGallery(services::JpegEncoder& encoder) : _encoder(encoder) {}

    void SaveImage(const engine::ImageTexture& texture, const std::string& album,
                   const std::string& fileName) override;

private:
    services::JpegEncoder& _encoder;
};
