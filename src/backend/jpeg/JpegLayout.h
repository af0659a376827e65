#pragma once

#include <cstddef>
#include <cstdint>

namespace backend {

// What a JPEG's markers say before any pixel is decoded: the frame's size and number of colour
// components (4: CMYK or YCCK, made for printing), whether it is progressive, and how many scans
// it holds. A progressive JPEG decodes every scan over the whole picture, so a small file of many
// empty scans costs as much work as that many pictures: readers refuse more than MAX_SCANS.
struct JpegLayout {
    static constexpr int MAX_SCANS = 100;  // a progressive encoder writes about ten

    bool frame = false;  // a start-of-frame segment was found
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    int scans = 0;  // counted up to MAX_SCANS + 1, then the walk stops

    // Walks the markers of the bytes that `next` returns one by one (a negative value at the
    // end), through each scan's entropy-coded data. `skip(n)` passes over n bytes of a segment
    // and returns false at the end. The walk stops at the end of the image, the end of the data
    // or a byte that is no marker where one must be; the layout holds what it saw until then.
    template <class NextByte, class Skip>
    static JpegLayout Walk(NextByte next, Skip skip) {
        JpegLayout layout;
        if (next() != 0xFF || next() != 0xD8) {
            return layout;
        }
        int marker = -1;  // a marker already read at the end of a scan's data
        while (true) {
            if (marker < 0) {
                if (next() != 0xFF) {
                    return layout;
                }
                do {
                    marker = next();
                } while (marker == 0xFF);  // fill bytes
            }
            const int m = marker;
            marker = -1;
            if (m < 0 || m == 0xD9) {
                return layout;
            }
            if (m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
                continue;  // markers without a length
            }
            const int high = next(), low = next();
            if (high < 0 || low < 0 || ((high << 8) | low) < 2) {
                return layout;
            }
            int length = ((high << 8) | low) - 2;
            const bool startOfFrame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
            if (startOfFrame && !layout.frame) {
                if (length < 6) {
                    return layout;
                }
                int header[6];
                for (int& b : header) {
                    b = next();
                    if (b < 0) {
                        return layout;
                    }
                }
                layout.frame = true;
                layout.height = (header[1] << 8) | header[2];
                layout.width = (header[3] << 8) | header[4];
                layout.components = header[5];
                layout.progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
                length -= 6;
            }
            if (length > 0 && !skip(length)) {
                return layout;
            }
            if (m != 0xDA) {
                continue;
            }
            if (++layout.scans > MAX_SCANS) {
                return layout;
            }
            // The scan's entropy-coded data ends at the first marker: 0xFF followed by a byte that
            // is neither a stuffed zero nor a restart marker.
            while (true) {
                int b = next();
                if (b < 0) {
                    return layout;
                }
                if (b != 0xFF) {
                    continue;
                }
                do {
                    b = next();
                } while (b == 0xFF);
                if (b < 0) {
                    return layout;
                }
                if (b != 0x00 && (b < 0xD0 || b > 0xD7)) {
                    marker = b;
                    break;
                }
            }
        }
    }

    // The walk over bytes in memory.
    static JpegLayout Of(const unsigned char* data, std::size_t size) {
        std::size_t at = 0;
        return Walk([&]() -> int { return at < size ? data[at++] : -1; },
                    [&](int n) {
                        if (size - at < static_cast<std::size_t>(n)) {
                            at = size;
                            return false;
                        }
                        at += static_cast<std::size_t>(n);
                        return true;
                    });
    }
};

}  // namespace backend
