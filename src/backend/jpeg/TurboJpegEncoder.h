#pragma once

#include "services/JpegEncoder.h"

namespace backend {

// The JPEG encoder on libjpeg-turbo: baseline JPEG from the texture's RGBA base level (alpha is
// dropped), full-resolution colour (4:4:4) from quality 90 up and 4:2:0 below, accurate DCT.
// Not thread-safe: one encoder per thread.
class TurboJpegEncoder : public services::JpegEncoder {
public:
    TurboJpegEncoder();
    ~TurboJpegEncoder() override;
    TurboJpegEncoder(const TurboJpegEncoder&) = delete;
    TurboJpegEncoder& operator=(const TurboJpegEncoder&) = delete;

    std::string Encode(const engine::ImageTexture& texture, int quality) override;
    // The same from a bare RGBA buffer (rows from the top, no padding).
    std::string EncodeRgba(const unsigned char* rgba, int width, int height, int quality);

private:
    void* _handle = nullptr;
};

}  // namespace backend
