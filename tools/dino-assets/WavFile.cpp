/*
 * Turns mono float samples into a WAV through libsndfile, inside a callback that
 * engine::OutputFile runs with a temporary path; a failure ends up in `error` with the final path
 * in front.
 */
#include "WavFile.h"

#include <sndfile.h>

#include <filesystem>

#include "engine/OutputFile.h"

namespace dinoassets {

bool WavFile::WritePcm16(const std::string& path, const std::vector<float>& samples, int rate,
                         std::string& error) {
    std::string why;
    const bool written = engine::OutputFile::WriteByName(
        path,
        [&](const std::filesystem::path& temporary, std::string& reason) {
            SF_INFO info{};
            info.samplerate = rate;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
            if (file == nullptr) {
                reason = sf_strerror(nullptr);
                return false;
            }
            // Without clipping, a sample beyond full scale would wrap round to the opposite sign
            // in 16 bits and be heard as a click.
            sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
            const sf_count_t written =
                sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
            bool ok = written == static_cast<sf_count_t>(samples.size());
            if (!ok) {
                reason = sf_strerror(file);
            }
            // Closing happens even after a short write, so the handle is released; the first
            // failure's reason is kept.
            if (sf_close(file) != 0 && ok) {
                reason = "the file could not be finished (the disk may be full)";
                ok = false;
            }
            return ok;
        },
        why);
    if (!written) {
        error = "cannot write " + path + ": " + why;
    }
    return written;
}

}  // namespace dinoassets
