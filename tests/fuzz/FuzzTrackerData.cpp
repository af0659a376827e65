// Any bytes as a tracker data file. The checksum is set to match what follows the header, so the
// fuzzer reaches the field checks instead of stopping at the checksum. A file that decodes must
// encode back to the same bytes and pass its own validation.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tracking/cv/targets/TrackerData.h"
#include "tracking/cv/targets/TrackerDataFile.h"

using tracking::cv::TrackerDataFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= TrackerDataFile::HEADER_SIZE) {
        uint32_t crc = TrackerDataFile::Crc32(bytes.data() + TrackerDataFile::HEADER_SIZE,
                                              bytes.size() - TrackerDataFile::HEADER_SIZE);
        std::memcpy(bytes.data() + 16, &crc, sizeof crc);
    }
    tracking::cv::TrackerData target;
    std::string error;
    if (!TrackerDataFile::Decode(bytes, "fuzz.mtd", target, error)) {
        if (error.find("fuzz.mtd") == std::string::npos) {
            std::abort();  // every refusal names the file
        }
        return 0;
    }
    if (!TrackerDataFile::Validate(target).empty() || TrackerDataFile::Encode(target) != bytes) {
        std::abort();
    }
    return 0;
}
