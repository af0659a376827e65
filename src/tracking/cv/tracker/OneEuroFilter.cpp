/*
 * Smooths one value over time by exponential averaging: the raw change updates a smoothed speed,
 * whose magnitude then sets the cut-off applied to the value itself.
 */
#include "tracking/cv/tracker/OneEuroFilter.h"

#include <cmath>
#include <numbers>

namespace tracking::cv {

// Weight of the new sample: a 1 Hz cut-off with a 1/30 s step gives about 0.17, and a longer step
// gives more.
double OneEuroFilter::Alpha(double cutoff, double dt) {
    const double tau = 1.0 / (2.0 * std::numbers::pi * cutoff);
    return 1.0 / (1.0 + tau / dt);
}

double OneEuroFilter::Filter(double value, double seconds) {
    if (!_started) {
        _started = true;
        _value = value;
        _speed = 0.0;
        _seconds = seconds;
        return value;
    }
    double dt = seconds - _seconds;
    if (!(dt > 1e-6)) {
        dt = 1.0 / 30.0;  // repeated or out-of-order time stamps: assume a usual frame step
    }
    _seconds = seconds;
    const double speed = (value - _value) / dt;
    _speed += Alpha(_settings.derivativeCutoff, dt) * (speed - _speed);
    const double cutoff = _settings.minCutoff + _settings.beta * std::abs(_speed);
    _value += Alpha(cutoff, dt) * (value - _value);
    return _value;
}

}  // namespace tracking::cv
