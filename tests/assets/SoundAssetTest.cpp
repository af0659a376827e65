#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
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

float WindowRms(const std::vector<float>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size());
    double energy = 0.0;
    for (size_t i = from; i < to; ++i) {
        energy += static_cast<double>(samples[i]) * samples[i];
    }
    return to > from ? static_cast<float>(std::sqrt(energy / static_cast<double>(to - from)))
                     : 0.0f;
}

// RMS of the loudest `window` frames, and where that window starts.
float LoudestRms(const std::vector<float>& samples, size_t window, size_t* at = nullptr) {
    float loudest = 0.0f;
    for (size_t start = 0; start + window <= samples.size(); start += window / 10) {
        float rms = WindowRms(samples, start, start + window);
        if (rms > loudest) {
            loudest = rms;
            if (at) {
                *at = start;
            }
        }
    }
    return loudest;
}

// The energy-weighted frequency of a sound: the RMS of its slope over its RMS, as the frequency
// of a sine with the same ratio.
double Brightness(const std::vector<float>& s, int rate) {
    double slope = 0.0;
    double energy = 0.0;
    for (size_t i = 1; i < s.size(); ++i) {
        double d = static_cast<double>(s[i]) - s[i - 1];
        slope += d * d;
        energy += static_cast<double>(s[i]) * s[i];
    }
    return rate / (2.0 * 3.14159265358979) * std::sqrt(slope / energy);
}

float Decibels(float v) {
    return 20.0f * std::log10(std::max(v, 1e-9f));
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
    float Rms(size_t from, size_t to) const { return WindowRms(_samples, from, to); }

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
    EXPECT_GT(Peak(), 0.3f);
    EXPECT_GT(rms, 0.03f);
    EXPECT_EQ(fullScale, 0u) << "clipped";
    EXPECT_LE(Decibels(Peak()), -1.0f + 0.01f) << "peaks above -1 dBFS";
    // a clean start: no click before the sound begins
    EXPECT_LT(std::abs(_samples.front()), 0.05f);
}

// The sounds' character by their energy-weighted frequency (the RMS of the signal's slope over
// its RMS, the frequency of a sine with the same ratio): growls and steps are low, bites and the
// shutter bright. The synthesized sounds measure about 250 and 600 Hz (growls), 490 and 820 Hz
// (steps: a low thump with a knock a phone's speaker plays), 2800 and 3300 Hz (bites) and
// 4900 Hz (shutter).
TEST_P(ShippedSound, SoundsLikeWhatItIs) {
    float rough = static_cast<float>(Brightness(_samples, _info.samplerate));
    switch (GetParam().kind) {
        case Kind::Growl: {
            EXPECT_GT(Seconds(), 1.0f) << "a roar lasts";
            EXPECT_GT(rough, 80.0f);
            EXPECT_LT(rough, 1200.0f);
            // an attack, then a swell: loud at once, loudest well into the roar
            size_t at = 0;
            float loudest = LoudestRms(_samples, Frame(0.1f), &at);
            EXPECT_GT(Rms(0, Frame(0.1f)), 0.25f * loudest) << "bursts in (within 12 dB)";
            EXPECT_LT(Rms(Frame(0.06f), Frame(0.16f)), 0.63f * loudest) << "swells (4 dB or more)";
            EXPECT_GT(at, Frame(0.35f)) << "loudest after the start";
            break;
        }
        case Kind::Step: {
            EXPECT_LT(Seconds(), 0.8f);
            EXPECT_LT(rough, 1000.0f);
            // a phone's speaker plays little below 150 Hz: much of a step must lie above
            // (second-order Butterworth high-pass at 150 Hz)
            const double w = std::tan(3.14159265358979 * 150.0 / _info.samplerate);
            const double norm = 1.0 / (1.0 + std::sqrt(2.0) * w + w * w);
            const double b0 = norm, b1 = -2.0 * norm, b2 = norm;
            const double a1 = 2.0 * (w * w - 1.0) * norm;
            const double a2 = (1.0 - std::sqrt(2.0) * w + w * w) * norm;
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0, above = 0, all = 0;
            for (float x : _samples) {
                double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                above += y * y;
                all += static_cast<double>(x) * x;
            }
            EXPECT_GT(above / all, 0.35) << "energy above 150 Hz";
            break;
        }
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

std::vector<float> ReadSamples(const std::string& relative) {
    std::string path = shipped::AssetPath(relative).string();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> samples;
    if (file) {
        samples.resize(static_cast<size_t>(info.frames * info.channels));
        sf_read_float(file, samples.data(), info.frames * info.channels);
        sf_close(file);
    }
    return samples;
}

// One loudness for the whole app: the loudest 50 ms (their RMS) of every sound within 6 dB of
// every other's, so that no sound is lost under another (the shutter under a roar).
TEST(ShippedSounds, AreAllAboutAsLoud) {
    float quietest = 1e9f;
    float loudest = -1e9f;
    std::string quietName;
    std::string loudName;
    for (const SoundCase& c : kSounds) {
        std::vector<float> samples = ReadSamples(c.file);
        ASSERT_FALSE(samples.empty()) << c.file;
        float level = Decibels(LoudestRms(samples, 2205));
        if (level < quietest) {
            quietest = level;
            quietName = c.file;
        }
        if (level > loudest) {
            loudest = level;
            loudName = c.file;
        }
    }
    EXPECT_LE(loudest - quietest, 6.0f)
        << quietName << " is " << loudest - quietest << " dB below " << loudName;
}

// The two roars are different voices: the Tyrannosaurus's is the deeper.
TEST(ShippedSounds, TheTyrannosaurusRoarsDeeperThanTheSpinosaurus) {
    std::vector<float> trex = ReadSamples("sounds/trex_growl.wav");
    std::vector<float> spinosaurus = ReadSamples("sounds/spinosaurus_growl.wav");
    ASSERT_FALSE(trex.empty() || spinosaurus.empty());
    EXPECT_LT(Brightness(trex, 44100), 0.8 * Brightness(spinosaurus, 44100));
}

}  // namespace
