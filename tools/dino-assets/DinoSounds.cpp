#include "DinoSounds.h"

#include <algorithm>
#include <cmath>

#include "Biquad.h"
#include "NoiseSource.h"

namespace dinoassets {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RATE = DinoSounds::RATE;

double Smooth(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

size_t Frames(double seconds) {
    return static_cast<size_t>(std::lround(seconds * RATE));
}

}  // namespace

// [SECTION] voices

DinoSounds::GrowlVoice DinoSounds::TRexGrowl() {
    return {1.7,
            52.0,
            88.0,
            44.0,
            0.4,
            {300.0, 720.0, 1350.0, 2500.0},
            {3.5, 4.5, 6.0, 7.0},
            {1.0, 0.65, 0.3, 0.12},
            13.0,
            9.0,
            0.5,
            0.45,
            2.6,
            3200.0,
            0x51A7u};
}

DinoSounds::GrowlVoice DinoSounds::SpinosaurusGrowl() {
    return {1.5,
            85.0,
            150.0,
            70.0,
            0.35,
            {420.0, 1050.0, 2200.0, 3300.0},
            {4.0, 5.0, 6.0, 7.0},
            {0.9, 0.75, 0.35, 0.15},
            21.0,
            15.0,
            0.6,
            0.7,
            2.2,
            5500.0,
            0x5F1Bu};
}

DinoSounds::StepVoice DinoSounds::TRexStep() {
    return {0.45, 78.0, 36.0, 0.1, 380.0, 0.0, 0.0, 0x57E9u};
}

DinoSounds::StepVoice DinoSounds::SpinosaurusStep() {
    return {0.4, 92.0, 46.0, 0.075, 520.0, 950.0, 0.3, 0x5AB1u};
}

DinoSounds::BiteVoice DinoSounds::TRexBite() {
    return {0.5, {1700.0, 2900.0}, 0.022, 0.0, 0.3, 1400.0, 0xB17Eu};
}

DinoSounds::BiteVoice DinoSounds::SpinosaurusBite() {
    return {0.45, {2300.0, 4100.0}, 0.014, 0.028, 0.2, 2100.0, 0xB1B1u};
}

// [SECTION] synthesis

std::vector<float> DinoSounds::Finish(std::vector<double> samples, double peak) {
    Biquad dc = Biquad::HighPass(RATE, 25.0, 0.707);
    double highest = 0.0;
    for (double& s : samples) {
        s = dc.Process(s);
        highest = std::max(highest, std::abs(s));
    }
    std::vector<float> out(samples.size());
    double gain = highest > 0.0 ? peak / highest : 0.0;
    // a half-millisecond fade in, so that even a click starts from silence (no pop)
    const size_t fade = Frames(0.0005);
    for (size_t i = 0; i < samples.size(); ++i) {
        double in = i < fade ? static_cast<double>(i) / fade : 1.0;
        out[i] = static_cast<float>(samples[i] * gain * in);
    }
    return out;
}

std::vector<float> DinoSounds::Growl(const GrowlVoice& v) {
    NoiseSource noise(v.seed);
    std::vector<Biquad> formants;
    for (int k = 0; k < 4; ++k) {
        formants.push_back(Biquad::BandPass(RATE, v.formants[k], v.bandwidths[k]));
    }
    Biquad chest = Biquad::LowPass(RATE, 220.0, 0.8);
    Biquad wobble = Biquad::LowPass(RATE, 7.0, 0.7);    // slow pitch wander
    Biquad flutter = Biquad::LowPass(RATE, 30.0, 0.7);  // rough amplitude flutter
    Biquad dark1 = Biquad::LowPass(RATE, v.darkness, 0.707);
    Biquad dark2 = Biquad::LowPass(RATE, v.darkness, 0.707);
    const size_t frames = Frames(v.length);
    std::vector<double> out(frames);
    double phase = 0.0;
    double subPhase = 0.0;
    double tremoloPhase = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / RATE;
        double pitch =
            t < v.peakTime
                ? v.pitchStart + (v.pitchPeak - v.pitchStart) * Smooth(0, v.peakTime, t)
                : v.pitchPeak + (v.pitchEnd - v.pitchPeak) * Smooth(v.peakTime, v.length, t);
        double white = noise.Next();
        pitch *= 1.0 + 0.9 * wobble.Process(white);
        phase += pitch / RATE;
        subPhase += 0.5 * pitch / RATE;
        double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
        double sub = 2.0 * (subPhase - std::floor(subPhase)) - 1.0;
        double excitation = 0.6 * saw + 0.35 * sub + v.breath * white;
        double voiced = 0.0;
        for (int k = 0; k < 4; ++k) {
            voiced += v.gains[k] * formants[k].Process(excitation);
        }
        voiced += 0.5 * chest.Process(excitation);

        double rate = v.tremoloStart + (v.tremoloEnd - v.tremoloStart) * (t / v.length);
        tremoloPhase += rate / RATE;
        double tremolo = 1.0 - v.tremoloDepth * (0.5 + 0.5 * std::sin(2.0 * PI * tremoloPhase));
        tremolo *= 1.0 + 1.5 * flutter.Process(noise.Next());
        double envelope = Smooth(0.0, 0.12, t) * (1.0 - Smooth(v.length - 0.5, v.length, t)) *
                          (0.85 + 0.15 * std::sin(PI * t / v.length));
        out[n] = dark2.Process(dark1.Process(std::tanh(v.drive * voiced * tremolo))) * envelope;
    }
    return Finish(std::move(out), 0.89);
}

std::vector<float> DinoSounds::Step(const StepVoice& v) {
    NoiseSource noise(v.seed);
    Biquad rumble = Biquad::LowPass(RATE, v.rumbleCutoff, 0.9);
    Biquad slap = Biquad::BandPass(RATE, v.slapFrequency > 0 ? v.slapFrequency : 1000.0, 1.2);
    Biquad debris = Biquad::BandPass(RATE, 2600.0, 2.0);
    const size_t frames = Frames(v.length);
    std::vector<double> out(frames);
    double phase = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / RATE;
        double pitch = v.pitchEnd + (v.pitchStart - v.pitchEnd) * std::exp(-t / 0.05);
        phase += pitch / RATE;
        double attack = Smooth(0.0, 0.002, t);
        double thump = std::sin(2.0 * PI * phase) * std::exp(-t / v.decay) * attack;
        double white = noise.Next();
        double burst = rumble.Process(white) * std::exp(-t / 0.03) * 1.6 * attack;
        double wet = v.slapLevel * slap.Process(white) * std::exp(-t / 0.035) * 3.0;
        double grit = noise.NextUnit() < 0.004 * std::exp(-t / 0.08) ? noise.Next() : 0.0;
        double crumbs = 0.25 * debris.Process(grit);
        out[n] = std::tanh(1.4 * (thump + burst + wet + crumbs));
    }
    return Finish(std::move(out), 0.9);
}

std::vector<float> DinoSounds::Bite(const BiteVoice& v) {
    NoiseSource noise(v.seed);
    Biquad clickFilter = Biquad::HighPass(RATE, 2000.0, 0.7);
    Biquad crunchLow = Biquad::BandPass(RATE, v.crunchBand, 1.5);
    Biquad crunchHigh = Biquad::BandPass(RATE, 2.4 * v.crunchBand, 2.0);
    const size_t frames = Frames(v.length);
    std::vector<double> out(frames);
    auto clack = [&](double t) {
        if (t < 0.0) {
            return 0.0;
        }
        double e = std::exp(-t / v.clackDecay);
        return e * (0.6 * std::sin(2.0 * PI * v.clack[0] * t) +
                    0.4 * std::sin(2.0 * PI * v.clack[1] * t));
    };
    for (size_t n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / RATE;
        double white = noise.Next();
        double click = clickFilter.Process(white * std::exp(-t / 0.0015));
        double jaws = clack(t);
        if (v.secondClack > 0.0) {
            jaws += 0.7 * clack(t - v.secondClack);
        }
        double chomp = 0.5 * std::sin(2.0 * PI * 110.0 * t) * std::exp(-t / 0.05);
        double c = t - 0.015;
        double crackle = 0.0;
        if (c > 0.0 && c < v.crunchLength) {
            double density = 0.03 * std::exp(-c / (0.4 * v.crunchLength));
            crackle = noise.NextUnit() < density ? noise.Next() * 6.0 : 0.0;
        }
        double crunch = (crunchLow.Process(crackle) + 0.6 * crunchHigh.Process(crackle)) *
                        (1.0 - Smooth(0.0, v.crunchLength, c));
        out[n] = std::tanh(1.5 * (click + jaws + chomp + crunch));
    }
    return Finish(std::move(out), 0.9);
}

std::vector<float> DinoSounds::CameraShutter() {
    NoiseSource noise(0xCA3Eu);
    Biquad hiss = Biquad::HighPass(RATE, 3000.0, 0.7);
    const size_t frames = Frames(0.25);
    std::vector<double> out(frames);
    struct Click {
        double start, ping, level;
    };
    const Click clicks[2] = {{0.0, 5200.0, 1.0}, {0.09, 4300.0, 0.8}};
    for (size_t n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / RATE;
        double white = noise.Next();
        double burst = 0.0;
        double tone = 0.0;
        for (const Click& k : clicks) {
            double u = t - k.start;
            if (u < 0.0) {
                continue;
            }
            burst += k.level * white * std::exp(-u / 0.002);
            tone += k.level * (0.5 * std::sin(2.0 * PI * k.ping * u) * std::exp(-u / 0.008) +
                               0.35 * std::sin(2.0 * PI * 320.0 * u) * std::exp(-u / 0.02));
        }
        out[n] = hiss.Process(burst) + tone;
    }
    return Finish(std::move(out), 0.85);
}

}  // namespace dinoassets
