#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A decoded sound: mono or stereo float samples at the mixer's rate (44.1 kHz), interleaved.
// Files of another rate are resampled (linearly) when loaded. Immutable; shared by the players
// that play it.
class SoundClip {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // Decodes a sound file (WAV, FLAC, Ogg Vorbis, ... whatever libsndfile reads). Null, with
    // `error` set to "<file>: <problem>", when it cannot be read or has no samples or more than
    // two channels.
    static std::shared_ptr<const SoundClip> Load(const std::filesystem::path& file,
                                                 std::string& error);
    // A clip from samples in memory (interleaved when stereo), resampled to SAMPLE_RATE.
    static std::shared_ptr<const SoundClip> FromSamples(std::string name,
                                                        std::vector<float> interleaved,
                                                        int channels, int sampleRate);

    const std::string& Name() const { return _name; }  // the file name without its extension
    int Channels() const { return _channels; }         // 1 or 2
    size_t Frames() const { return _frames; }
    float Seconds() const { return static_cast<float>(_frames) / SAMPLE_RATE; }
    // Sample of a channel (0 left, 1 right) at a frame; a mono clip gives the same to both.
    float Sample(size_t frame, int channel) const {
        return _samples[frame * static_cast<size_t>(_channels) +
                        (_channels == 2 ? static_cast<size_t>(channel) : 0u)];
    }
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::string _name;
    int _channels = 1;
    size_t _frames = 0;
    std::vector<float> _samples;
};

}  // namespace engine
