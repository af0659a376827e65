/*
 * Computes filter coefficients from a sample rate, a frequency and a Q, then filters one sample
 * per call, carrying the last two inputs and outputs from call to call.
 */
#include "Biquad.h"

#include <cmath>

namespace dinoassets {

namespace {

constexpr double PI = 3.14159265358979323846;

}  // namespace

// Dividing by a0 once here lets Process do without it.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : _b0(b0 / a0), _b1(b1 / a0), _b2(b2 / a0), _a1(a1 / a0), _a2(a2 / a0) {}

Biquad Biquad::LowPass(double rate, double frequency, double q) {
    double w = 2.0 * PI * frequency / rate;
    double alpha = std::sin(w) / (2.0 * q);
    double c = std::cos(w);
    return Biquad((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::HighPass(double rate, double frequency, double q) {
    double w = 2.0 * PI * frequency / rate;
    double alpha = std::sin(w) / (2.0 * q);
    double c = std::cos(w);
    return Biquad((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::BandPass(double rate, double frequency, double q) {
    double w = 2.0 * PI * frequency / rate;
    double alpha = std::sin(w) / (2.0 * q);
    double c = std::cos(w);
    return Biquad(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// Samples must come in order, one signal to a filter, because each result feeds the next two.
double Biquad::Process(double x) {
    double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
    // The older value moves first; the other way round, both would hold the newest sample.
    _x2 = _x1;
    _x1 = x;
    _y2 = _y1;
    _y1 = y;
    return y;
}

}  // namespace dinoassets
