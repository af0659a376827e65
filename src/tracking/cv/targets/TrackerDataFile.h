#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracking/cv/targets/TrackerData.h"

namespace tracking::cv {

// Reads and writes tracker data files (format: docs/tracker-data-format.md).
class TrackerDataFile {
public:
    static constexpr char MAGIC[9] = "MVTARGET";
    static constexpr uint32_t VERSION = 1;
    static constexpr size_t HEADER_SIZE = 20;  // magic, version, payload size, checksum
    static constexpr size_t MAX_NAME_LENGTH = 64;
    static constexpr int MAX_IMAGE_SIDE = 4096;
    static constexpr uint32_t MAX_LEVELS = 8;
    static constexpr uint32_t MAX_FEATURES_PER_LEVEL = 20000;
    static constexpr int DESCRIPTOR_BYTES = 32;
    // The largest payload the limits above allow (about 24 MiB); a header declaring more is
    // refused before anything more is read.
    static constexpr uint64_t MAX_PAYLOAD_SIZE =
        2 + MAX_NAME_LENGTH + 4 + 4 + uint64_t(MAX_IMAGE_SIDE) * MAX_IMAGE_SIDE + 4 +
        MAX_LEVELS * (4 + 4 + uint64_t(MAX_FEATURES_PER_LEVEL) * (5 * 4 + DESCRIPTOR_BYTES));

    // Each returns false and sets `error` to a sentence naming the file and the problem.
    // Read takes regular files only (a folder, FIFO or device is refused without reading from
    // it), checks the header before reading further, and reads no more than the header declares.
    static bool Read(const std::string& path, TrackerData& data, std::string& error);
    static bool Write(const std::string& path, const TrackerData& data, std::string& error);

    // The same on bytes in memory; `label` names the source in error messages.
    static bool Decode(const std::vector<uint8_t>& bytes, const std::string& label,
                       TrackerData& data, std::string& error);
    static std::vector<uint8_t> Encode(const TrackerData& data);
    // Checks what Encode relies on (name, width, image, levels); empty when fine.
    static std::string Validate(const TrackerData& data);
    // A target name: 1 to 64 bytes of valid UTF-8 without control characters.
    static bool ValidName(const std::string& name);

    // CRC-32 (IEEE 802.3, as zlib computes it).
    static uint32_t Crc32(const uint8_t* bytes, size_t size);
};

}  // namespace tracking::cv
