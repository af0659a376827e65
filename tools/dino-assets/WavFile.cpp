/*
 * Turns a buffer of float samples into a one-channel WAV file through libsndfile and reports
 * failure as text in `error`, not by exception.
 */
#include "WavFile.h"

#include <sndfile.h>

namespace dinoassets {

bool WavFile::WritePcm16(const std::string& path, const std::vector<float>& samples, int rate,
                         std::string& error) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr) +
                " (check that its folder exists and is writable)";
        return false;
    }
    // Without clipping, a sample just beyond full scale could wrap round to the opposite sign in
    // 16 bits.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_count_t written =
        sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    bool ok = written == static_cast<sf_count_t>(samples.size());
    if (!ok) {
        error = "cannot write " + path + ": " + sf_strerror(file);
    }
    // sf_close stands first so that the file is closed even after a failed write, whose message is
    // then kept.
    if (sf_close(file) != 0 && ok) {
        error = "cannot finish " + path + ": the disk may be full";
        ok = false;
    }
    return ok;
}

}  // namespace dinoassets
