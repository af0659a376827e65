#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/ShippedAssets.h"

namespace {

enum class Kind { Growl, Step, Bite, Shutter };

struct SoundCase {
    const char* name;
    const char* file;
    Kind kind;
};

const SoundCase kSounds[] = {
    {"TRexGrowl", "sounds/trex_growl.wav", Kind::Growl},
    {"TRexStep", "sounds/trex_step.wav", Kind::Step},
    {"TRexBite", "sounds/trex_bite.wav", Kind::Bite},
    {"SpinosaurusGrowl", "sounds/spinosaurus_growl.wav", Kind::Growl},
    {"SpinosaurusStep", "sounds/spinosaurus_step.wav", Kind::Step},
    {"SpinosaurusBite", "sounds/spinosaurus_bite.wav", Kind::Bite},
    {"CameraShutter", "sounds/camera_shutter.wav", Kind::Shutter},
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.file;
}

class ShippedSound : public ::testing::TestWithParam<SoundCase> {
protected:
    void SetUp() override {
        std::string path = shipped::AssetPath(GetParam().file).string();
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
        _info = info;
        _samples.resize(static_cast<size_t>(info.frames * info.channels));
        sf_count_t read = sf_read_float(file, _samples.data(), info.frames * info.channels);
        sf_close(file);
        ASSERT_EQ(read, info.frames * info.channels) << path;
    }

    float Seconds() const { return static_cast<float>(_info.frames) / _info.samplerate; }
    float Peak(size_t from = 0, size_t to = SIZE_MAX) const {
        const size_t end = std::min(to, _samples.size());
        float peak = 0.0f;
        for (auto it = _samples.begin() + std::min(from, end); it != _samples.begin() + end; ++it) {
            peak = std::max(peak, std::abs(*it));
        }
        return peak;
    }
    size_t Frame(float seconds) const { return static_cast<size_t>(seconds * _info.samplerate); }

    SF_INFO _info{};
    std::vector<float> _samples;
};

TEST_P(ShippedSound, IsShortMono16BitPcmWavAt44100) {
    EXPECT_EQ(_info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(_info.channels, 1);
    EXPECT_EQ(_info.samplerate, 44100);
    EXPECT_GT(Seconds(), 0.1f);
    EXPECT_LE(Seconds(), 2.0f);
}

TEST_P(ShippedSound, IsLoudWithoutClipping) {
    double energy = 0.0;
    size_t fullScale = 0;
    for (float s : _samples) {
        energy += static_cast<double>(s) * s;
        fullScale += std::abs(s) > 0.999f ? 1 : 0;
    }
    float rms = static_cast<float>(std::sqrt(energy / _samples.size()));
    EXPECT_GT(Peak(), 0.5f);
    EXPECT_GT(rms, 0.03f);
    EXPECT_LT(fullScale, _samples.size() / 1000) << "clipped";
    // a clean start: no click before the sound begins
    EXPECT_LT(std::abs(_samples.front()), 0.05f);
}

// The sounds' character by their energy-weighted frequency (the RMS of the signal's slope over
// its RMS, the frequency of a sine with the same ratio): growls and steps are low, bites and the
// shutter bright. The synthesized sounds measure about 250 and 590 Hz (growls), 70 and 230 Hz
// (steps), 2800 and 3300 Hz (bites) and 5300 Hz (shutter).
TEST_P(ShippedSound, SoundsLikeWhatItIs) {
    double energy = 0.0;
    double slope = 0.0;
    for (size_t i = 1; i < _samples.size(); ++i) {
        double d = static_cast<double>(_samples[i]) - _samples[i - 1];
        slope += d * d;
        energy += static_cast<double>(_samples[i]) * _samples[i];
    }
    float rough =
        static_cast<float>(_info.samplerate / (2.0 * 3.14159265358979) * std::sqrt(slope / energy));
    switch (GetParam().kind) {
        case Kind::Growl:
            EXPECT_GT(Seconds(), 1.0f) << "a roar lasts";
            EXPECT_GT(rough, 80.0f);
            EXPECT_LT(rough, 1200.0f);
            break;
        case Kind::Step:
            EXPECT_LT(Seconds(), 0.8f);
            EXPECT_LT(rough, 400.0f);
            break;
        case Kind::Bite:
            EXPECT_LT(Seconds(), 0.8f);
            EXPECT_GT(rough, 1200.0f);
            EXPECT_GT(Peak(0, Frame(0.02f)), 0.5f * Peak()) << "starts with a sharp click";
            break;
        case Kind::Shutter: {
            EXPECT_GT(rough, 2000.0f);
            // two clicks with quiet between them
            float peak = Peak();
            EXPECT_GT(Peak(0, Frame(0.01f)), 0.5f * peak) << "first click";
            EXPECT_LT(Peak(Frame(0.04f), Frame(0.07f)), 0.15f * peak) << "a gap";
            EXPECT_GT(Peak(Frame(0.07f), Frame(0.15f)), 0.4f * peak) << "second click";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSound, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
