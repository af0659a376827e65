/*
 * Turns a sound file or samples in memory into a clip at the mixer's rate. Load decodes the whole
 * file through libsndfile into one float vector and hands it to FromSamples, which checks the
 * layout, resamples and fills the clip. Load explains its own failures through `error`, while
 * FromSamples just returns null.
 */
#include "engine/audio/SoundClip.h"

#include <sndfile.h>

#include <cmath>

namespace engine {

namespace {

// Linear resampling of interleaved samples from `rate` to SoundClip::SAMPLE_RATE.
std::vector<float> Resample(const std::vector<float>& in, int channels, int rate) {
    size_t inFrames = in.size() / static_cast<size_t>(channels);
    if (rate == SoundClip::SAMPLE_RATE || inFrames == 0) {
        return in;
    }
    // Source frames per output frame: at 22050 Hz the step is 0.5, so 100 source frames become
    // 200.
    double step = static_cast<double>(rate) / SoundClip::SAMPLE_RATE;
    auto outFrames = static_cast<size_t>(std::ceil(static_cast<double>(inFrames) / step));
    std::vector<float> out(outFrames * static_cast<size_t>(channels));
    for (size_t f = 0; f < outFrames; ++f) {
        double at = static_cast<double>(f) * step;
        auto i0 = static_cast<size_t>(at);
        // The last output positions can lie beyond the final source frame, which is then held: in
        // that example frame 199 falls at 99.5 and both neighbours are frame 99.
        size_t i1 = i0 + 1 < inFrames ? i0 + 1 : inFrames - 1;
        auto a = static_cast<float>(at - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            float s0 = in[i0 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            float s1 = in[i1 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = s0 + (s1 - s0) * a;
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<const SoundClip> SoundClip::FromSamples(std::string name,
                                                        std::vector<float> interleaved,
                                                        int channels, int sampleRate) {
    // The channel test comes first because it keeps a zero out of the modulo. An empty vector
    // passes and gives a clip of zero frames.
    if ((channels != 1 && channels != 2) || sampleRate <= 0 ||
        interleaved.size() % static_cast<size_t>(channels) != 0) {
        return nullptr;
    }
    auto clip = std::make_shared<SoundClip>();
    clip->_name = std::move(name);
    clip->_channels = channels;
    clip->_samples = Resample(interleaved, channels, sampleRate);
    clip->_frames = clip->_samples.size() / static_cast<size_t>(channels);
    return clip;
}

std::shared_ptr<const SoundClip> SoundClip::Load(const std::filesystem::path& file,
                                                 std::string& error) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) {
        // There is no handle after a failed open, so libsndfile is asked for its global error.
        error = file.string() + ": cannot be read as a sound (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (info.channels != 1 && info.channels != 2) {
        sf_close(sound);
        error = file.string() + ": has " + std::to_string(info.channels) +
                " channels; sound clips are mono or stereo";
        return nullptr;
    }
    std::vector<float> samples;
    // sf_readf_float counts in frames, so the buffer needs 4096 times the channel count.
    std::vector<float> chunk(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t n = sf_readf_float(sound, chunk.data(), 4096);
        if (n <= 0) {
            break;
        }
        samples.insert(samples.end(), chunk.begin(),
                       chunk.begin() + n * static_cast<sf_count_t>(info.channels));
    }
    // A read of zero frames can mean the end or an error, and this status tells them apart. Both
    // values are taken before sf_close, which ends the handle.
    int status = sf_error(sound);
    std::string statusText = sf_strerror(sound);
    sf_close(sound);
    if (status != SF_ERR_NO_ERROR) {
        error = file.string() + ": decoding failed (" + statusText + ")";
        return nullptr;
    }
    if (samples.empty()) {
        error = file.string() + ": holds no samples";
        return nullptr;
    }
    return FromSamples(file.stem().string(), std::move(samples), info.channels, info.samplerate);
}

}  // namespace engine
