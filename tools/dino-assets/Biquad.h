#pragma once

namespace dinoassets {

// A second-order filter section (the usual audio-cookbook low-pass, high-pass and band-pass),
// direct form I, in double precision.
class Biquad {
public:
    static Biquad LowPass(double rate, double frequency, double q);
    static Biquad HighPass(double rate, double frequency, double q);
    // Band-pass with 0 dB gain at its centre.
    static Biquad BandPass(double rate, double frequency, double q);

    double Process(double x);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    double _b0, _b1, _b2, _a1, _a2;
    double _x1 = 0.0, _x2 = 0.0, _y1 = 0.0, _y2 = 0.0;
};

}  // namespace dinoassets
