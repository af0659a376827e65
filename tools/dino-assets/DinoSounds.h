#pragma once

#include <cstdint>
#include <vector>

namespace dinoassets {

// The app's sound effects, synthesized from noise and oscillators (no recordings): mono samples
// in [-1, 1] at RATE, all mastered to one loudness: the RMS of each sound's loudest 50 ms is
// brought to LOUDNESS, its peaks held at or below PEAK by a soft limiter.
class DinoSounds {
public:
    static constexpr int RATE = 44100;
    static constexpr double LOUDNESS = 0.25;  // RMS of the loudest 50 ms: -12 dBFS
    static constexpr double PEAK = 0.88;      // just under -1 dBFS

    // A roar: a buzzing voice and breath noise through vocal-tract formants; it bursts in (the
    // attack), swells to its loudest as the pitch peaks, and shakes with a rough vibrato (a
    // regular pitch wobble plus a random one) and a rattling tremolo.
    struct GrowlVoice {
        double length;
        double pitchStart, pitchPeak, pitchEnd, peakTime;
        double vibratoRate, vibratoDepth;  // Hz, share of the pitch
        double formants[4];
        double bandwidths[4];  // as filter Q
        double gains[4];
        double tremoloStart, tremoloEnd, tremoloDepth;
        double breath;    // share of noise in the voice
        double drive;     // soft saturation
        double darkness;  // low-pass cutoff after the saturation, in Hz
        uint32_t seed;
    };
    // A footfall: a falling low sine thump, a burst of low noise, the knock of the foot meeting
    // the ground (a damped resonance and a noise band a phone speaker plays) and a little debris.
    struct StepVoice {
        double length;
        double pitchStart, pitchEnd, decay;
        double rumbleCutoff;
        double knockFrequency, knockLevel;
        double slapFrequency, slapLevel;  // a wet slap on soft ground
        uint32_t seed;
    };
    // A bite: a sharp click, the clack of the jaws (two damped resonances, twice for a long
    // snout) and a short crunch of crackles.
    struct BiteVoice {
        double length;
        double clack[2];
        double clackDecay;
        double secondClack;  // seconds after the first; 0 for none
        double crunchLength;
        double crunchBand;
        uint32_t seed;
    };

    static GrowlVoice TRexGrowl();
    static GrowlVoice SpinosaurusGrowl();
    static StepVoice TRexStep();
    static StepVoice SpinosaurusStep();
    static BiteVoice TRexBite();
    static BiteVoice SpinosaurusBite();

    static std::vector<float> Growl(const GrowlVoice& voice);
    static std::vector<float> Step(const StepVoice& voice);
    static std::vector<float> Bite(const BiteVoice& voice);
    // Two fast mechanical clicks: the shutter opening and closing.
    static std::vector<float> CameraShutter();

    // [SECTION] measures
    // RMS of the loudest `window` seconds (in steps of a tenth of it).
    static double LoudestRms(const std::vector<float>& samples, double window = 0.05);
    static double Peak(const std::vector<float>& samples);
    // Share of the energy above `hz` (through a second-order high-pass).
    static double EnergyAbove(const std::vector<float>& samples, double hz);

private:
    // Removes any DC offset and masters to LOUDNESS and PEAK (see the class comment).
    static std::vector<float> Master(std::vector<double> samples);
};

}  // namespace dinoassets
