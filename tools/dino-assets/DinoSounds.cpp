/*
 * Synthesises the dinosaurs' growls, steps and bites and a camera shutter, sample by sample, from
 * oscillators, filtered noise and decaying envelopes. The voice functions supply one set of
 * numbers per species, and Growl, Step and Bite turn such a set into sound, so species differ only
 * in data. Each sound ends in Master, which removes rumble, fades in the start and brings the
 * result to a common loudness below a peak limit. LoudestRms serves that step, while Peak and
 * EnergyAbove measure finished samples.
 */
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
    // The braces fill the voice's fields by position, so reordering the fields of the struct
    // without these lists changes the sound without a compile error where the types still fit. The
    // same goes for the other voices below.
    return {1.8,
            50.0,
            84.0,
            40.0,
            0.55,
            6.5,
            0.07,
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
    return {1.6,
            88.0,
            155.0,
            72.0,
            0.45,
            8.5,
            0.06,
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
    return {0.45, 78.0, 36.0, 0.1, 380.0, 210.0, 2.2, 0.0, 0.0, 0x57E9u};
}

DinoSounds::StepVoice DinoSounds::SpinosaurusStep() {
    return {0.4, 92.0, 46.0, 0.075, 520.0, 260.0, 1.8, 950.0, 0.45, 0x5AB1u};
}

DinoSounds::BiteVoice DinoSounds::TRexBite() {
    return {0.5, {1700.0, 2900.0}, 0.022, 0.0, 0.3, 1400.0, 0xB17Eu};
}

DinoSounds::BiteVoice DinoSounds::SpinosaurusBite() {
    return {0.45, {2300.0, 4100.0}, 0.014, 0.028, 0.2, 2100.0, 0xB1B1u};
}

// [SECTION] synthesis

double DinoSounds::LoudestRms(const std::vector<float>& samples, double window) {
    // Slides a window along in steps of a tenth of its length and keeps the loudest. The minimum
    // of 1 for the step keeps the loop moving when the window is very short.
    const size_t length = std::max<size_t>(1, Frames(window));
    const size_t hop = std::max<size_t>(1, length / 10);
    double loudest = 0.0;
    for (size_t start = 0; start < samples.size(); start += hop) {
        size_t end = std::min(samples.size(), start + length);
        double energy = 0.0;
        for (size_t i = start; i < end; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        // Divides by the full window even where fewer samples are left, so a sound shorter than
        // the window counts as quieter: a constant 1 filling half of it gives 0.707.
        loudest = std::max(loudest, std::sqrt(energy / static_cast<double>(length)));
        // Later windows would hold only part of what this one already covered, so none could be
        // louder.
        if (end == samples.size()) {
            break;
        }
    }
    return loudest;
}

double DinoSounds::Peak(const std::vector<float>& samples) {
    double peak = 0.0;
    for (float s : samples) {
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    }
    return peak;
}

// Compares energy after a high-pass with energy before it. The filter rolls off gradually, so
// tones just below `hz` still count in part. Silence gives 0 instead of a division by zero.
double DinoSounds::EnergyAbove(const std::vector<float>& samples, double hz) {
    Biquad high = Biquad::HighPass(RATE, hz, 0.707);
    double all = 0.0;
    double above = 0.0;
    for (float s : samples) {
        double h = high.Process(s);
        all += static_cast<double>(s) * s;
        above += h * h;
    }
    return all > 0.0 ? above / all : 0.0;
}

std::vector<float> DinoSounds::Master(std::vector<double> samples) {
    Biquad dc = Biquad::HighPass(RATE, 25.0, 0.707);
    for (double& s : samples) {
        s = dc.Process(s);
    }
    // a half-millisecond fade in, so that even a click starts from silence (no pop)
    const size_t fade = Frames(0.0005);
    for (size_t i = 0; i < samples.size() && i < fade; ++i) {
        // The first sample becomes exactly 0. With a fade of 0 frames the loop body never runs, so
        // there is no division by zero.
        samples[i] *= static_cast<double>(i) / fade;
    }
    // Gain to the loudness, then a soft limiter (linear up to the knee, rounding off towards
    // PEAK, never reaching it); the limiter takes a little loudness from peaky sounds, so the
    // gain is found again until the loudness holds.
    const double knee = 0.6 * PEAK;
    auto limit = [&](double x) {
        double a = std::abs(x);
        if (a <= knee) {
            return x;
        }
        // Distance above the knee, in units of the room left below PEAK. tanh starts with slope 1,
        // so the curve joins the straight part without a corner; an input equal to PEAK comes out
        // at 0.6 + 0.4 * tanh(1), about 0.905 of it.
        double over = (a - knee) / (PEAK - knee);
        return std::copysign(knee + (PEAK - knee) * std::tanh(over), x);
    };
    std::vector<float> raw(samples.begin(), samples.end());
    // The floor of 1e-9 keeps the gain finite for silence, which stays silent at whatever gain.
    double gain = LOUDNESS / std::max(1e-9, LoudestRms(raw));
    std::vector<float> out(samples.size());
    // Each round limits the original samples afresh with the new gain, so limiting never piles up.
    // It stops within 1% of the loudness, or after eight rounds with the last result as it stands.
    for (int round = 0; round < 8; ++round) {
        for (size_t i = 0; i < samples.size(); ++i) {
            out[i] = static_cast<float>(limit(samples[i] * gain));
        }
        double loudness = LoudestRms(out);
        if (std::abs(loudness / LOUDNESS - 1.0) < 0.01) {
            break;
        }
        // Scales by the remaining error: output at half the loudness doubles the gain. Where the
        // limiter is at work this gains less than asked, hence the further rounds.
        gain *= LOUDNESS / std::max(1e-9, loudness);
    }
    return out;
}

// A voice built from source and filter: a sawtooth, a second one an octave lower and breath noise
// feed four resonances and a low band, then tremolo, saturation and the envelope shape the sum.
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
        // Two eased stretches that meet at pitchPeak, so the pitch has no jump at peakTime.
        double pitch =
            t < v.peakTime
                ? v.pitchStart + (v.pitchPeak - v.pitchStart) * Smooth(0, v.peakTime, t)
                : v.pitchPeak + (v.pitchEnd - v.pitchPeak) * Smooth(v.peakTime, v.length, t);
        double white = noise.Next();
        // rough vibrato: a regular wobble, deepest in the swell, plus a random wander
        double vibrato = v.vibratoDepth * (0.4 + 0.6 * Smooth(0.1, v.peakTime + 0.2, t)) *
                         std::sin(2.0 * PI * v.vibratoRate * t);
        pitch *= 1.0 + vibrato + 0.9 * wobble.Process(white);
        // Phase is added up step by step because the pitch keeps changing; computing it as pitch
        // times t would make the wave jump with each change.
        phase += pitch / RATE;
        subPhase += 0.5 * pitch / RATE;
        // The fractional part of the phase mapped to -1 up to 1: a phase of 3.25 gives -0.5.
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
        // Swings between 1 - tremoloDepth and 1, before the noise flutter is multiplied in.
        double tremolo = 1.0 - v.tremoloDepth * (0.5 + 0.5 * std::sin(2.0 * PI * tremoloPhase));
        tremolo *= 1.0 + 1.5 * flutter.Process(noise.Next());
        // attack: bursts in within 60 ms at half strength; swell: grows to full strength at
        // the pitch's peak and holds a moment; release: dies away over the last half second
        double attack = Smooth(0.0, 0.06, t);
        double swell = 0.45 + 0.55 * Smooth(0.06, v.peakTime + 0.15, t);
        double release = 1.0 - Smooth(v.peakTime + 0.35, v.length, t);
        // The release alone would leave 15% of the level at the end; the last factor takes that to
        // 0 over the final 0.15 s so the sound doesn't stop with a click.
        double envelope =
            attack * swell * (0.15 + 0.85 * release) * (1.0 - Smooth(v.length - 0.15, v.length, t));
        // The envelope comes after the saturation, so the amount of distortion doesn't depend on
        // it. Two low-passes in a row tame the overtones tanh adds more steeply than one would.
        out[n] = dark2.Process(dark1.Process(std::tanh(v.drive * voiced * tremolo))) * envelope;
    }
    return Master(std::move(out));
}

std::vector<float> DinoSounds::Step(const StepVoice& v) {
    NoiseSource noise(v.seed);
    Biquad rumble = Biquad::LowPass(RATE, v.rumbleCutoff, 0.9);
    // A voice without a slap has frequency 0, so the filter gets a usable centre instead;
    // slapLevel decides whether it is heard.
    Biquad slap = Biquad::BandPass(RATE, v.slapFrequency > 0 ? v.slapFrequency : 1000.0, 1.2);
    Biquad debris = Biquad::BandPass(RATE, 2600.0, 2.0);
    Biquad knockBand = Biquad::BandPass(RATE, 2.2 * v.knockFrequency, 1.4);
    const size_t frames = Frames(v.length);
    std::vector<double> out(frames);
    double phase = 0.0;
    double knockPhase = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / RATE;
        // The pitch drops exponentially: after 50 ms about 37% of the way down to pitchEnd is
        // left.
        double pitch = v.pitchEnd + (v.pitchStart - v.pitchEnd) * std::exp(-t / 0.05);
        phase += pitch / RATE;
        double attack = Smooth(0.0, 0.002, t);
        double thump = std::sin(2.0 * PI * phase) * std::exp(-t / v.decay) * attack;
        double white = noise.Next();
        double burst = rumble.Process(white) * std::exp(-t / 0.03) * 1.6 * attack;
        double wet = v.slapLevel * slap.Process(white) * std::exp(-t / 0.035) * 3.0;
        // Sparse random impulses that thin out over time. The filter below also runs on the zeros
        // between them, so each impulse rings on as a small crumb.
        double grit = noise.NextUnit() < 0.004 * std::exp(-t / 0.08) ? noise.Next() : 0.0;
        double crumbs = 0.5 * debris.Process(grit);
        // the knock: a resonance falling a little in pitch and a noise band over it
        knockPhase += v.knockFrequency * (1.0 + 0.3 * std::exp(-t / 0.02)) / RATE;
        double knock = v.knockLevel * attack * std::exp(-t / 0.045) *
                       (0.8 * std::sin(2.0 * PI * knockPhase) + 2.5 * knockBand.Process(white));
        out[n] = std::tanh(1.4 * (thump + burst + wet + crumbs + knock));
    }
    return Master(std::move(out));
}

std::vector<float> DinoSounds::Bite(const BiteVoice& v) {
    NoiseSource noise(v.seed);
    Biquad clickFilter = Biquad::HighPass(RATE, 2000.0, 0.7);
    Biquad crunchLow = Biquad::BandPass(RATE, v.crunchBand, 1.5);
    Biquad crunchHigh = Biquad::BandPass(RATE, 2.4 * v.crunchBand, 2.0);
    const size_t frames = Frames(v.length);
    std::vector<double> out(frames);
    auto clack = [&](double t) {
        // The second clack calls this with a shifted time, negative until its turn; without the
        // check its decay would grow instead of fade.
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
        // The noise is cut to a burst of a few milliseconds before filtering, so the filter also
        // shapes its sharp edge.
        double click = clickFilter.Process(white * std::exp(-t / 0.0015));
        double jaws = clack(t);
        // A secondClack of 0 means the jaws meet only once.
        if (v.secondClack > 0.0) {
            jaws += 0.7 * clack(t - v.secondClack);
        }
        double chomp = 0.5 * std::sin(2.0 * PI * 110.0 * t) * std::exp(-t / 0.05);
        double c = t - 0.015;
        double crackle = 0.0;
        if (c > 0.0 && c < v.crunchLength) {
            // The chance of a crackle per sample falls from 3% to about 0.25% at the end of the
            // crunch.
            double density = 0.03 * std::exp(-c / (0.4 * v.crunchLength));
            crackle = noise.NextUnit() < density ? noise.Next() * 6.0 : 0.0;
        }
        double crunch = (crunchLow.Process(crackle) + 0.6 * crunchHigh.Process(crackle)) *
                        (1.0 - Smooth(0.0, v.crunchLength, c));
        out[n] = std::tanh(1.5 * (click + jaws + chomp + crunch));
    }
    return Master(std::move(out));
}

// Two clicks 90 ms apart, the second one lower and softer, built without a voice since there is
// only one shutter.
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
            // Before a click begins, u is negative and exp would explode: 90 ms early, the burst
            // would be scaled by e to the 45th.
            if (u < 0.0) {
                continue;
            }
            burst += k.level * white * std::exp(-u / 0.002);
            tone += k.level * (0.5 * std::sin(2.0 * PI * k.ping * u) * std::exp(-u / 0.008) +
                               0.35 * std::sin(2.0 * PI * 320.0 * u) * std::exp(-u / 0.02));
        }
        // Only the noise goes through the high-pass. The tone bypasses it, or its 320 Hz part
        // would be mostly lost below the 3000 Hz cutoff.
        out[n] = hiss.Process(burst) + tone;
    }
    return Master(std::move(out));
}

}  // namespace dinoassets
