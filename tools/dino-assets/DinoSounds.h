#pragma once

#include <cstdint>
#include <vector>

namespace dinoassets {

// The app's sound effects, synthesized from noise and oscillators (no recordings): mono samples
// in [-1, 1] at RATE, each normalised to a fixed peak.
class DinoSounds {
public:
    static constexpr int RATE = 44100;

    // A roar: a buzzing voice and breath noise through vocal-tract formants, pitch swept up and
    // down, with a rattling tremolo.
    struct GrowlVoice {
        double length;
        double pitchStart, pitchPeak, pitchEnd, peakTime;
        double formants[4];
        double bandwidths[4];  // as filter Q
        double gains[4];
        double tremoloStart, tremoloEnd, tremoloDepth;
        double breath;    // share of noise in the voice
        double drive;     // soft saturation
        double darkness;  // low-pass cutoff after the saturation, in Hz
        uint32_t seed;
    };
    // A footfall: a falling low sine thump, a burst of low noise and a little ground debris.
    struct StepVoice {
        double length;
        double pitchStart, pitchEnd, decay;
        double rumbleCutoff;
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

private:
    // Removes any DC offset and scales to `peak`.
    static std::vector<float> Finish(std::vector<double> samples, double peak);
};

}  // namespace dinoassets
