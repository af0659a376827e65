#pragma once

#include <string>
#include <vector>

namespace dinoassets {

// Writes sound files with libsndfile.
class WavFile {
public:
    // Writes `samples` (mono, in [-1, 1]) as a 16-bit PCM WAV file; false with `error` set
    // (naming the file) on failure.
    static bool WritePcm16(const std::string& path, const std::vector<float>& samples, int rate,
                           std::string& error);
};

}  // namespace dinoassets
