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

    // Each returns false and sets `error` to a sentence naming the file and the problem.
    static bool Read(const std::string& path, TrackerData& data, std::string& error);
    static bool Write(const std::string& path, const TrackerData& data, std::string& error);

    // The same on bytes in memory; `label` names the source in error messages.
    static bool Decode(const std::vector<uint8_t>& bytes, const std::string& label,
                       TrackerData& data, std::string& error);
    static std::vector<uint8_t> Encode(const TrackerData& data);
    // Checks what Encode relies on (name, width, image, levels); empty when fine.
    static std::string Validate(const TrackerData& data);

    // CRC-32 (IEEE 802.3, as zlib computes it).
    static uint32_t Crc32(const uint8_t* bytes, size_t size);
};

}  // namespace tracking::cv
