#pragma once

namespace tracking::cv {

// The One Euro filter: a low-pass filter whose cut-off frequency rises with the signal's speed,
// so a still signal is smoothed hard (no jitter) while a moving one follows closely (no lag).
// Time comes from the caller, in seconds.
class OneEuroFilter {
public:
    struct Settings {
        double minCutoff = 1.0;         // Hz, cut-off while still
        double beta = 0.02;             // cut-off added per unit of speed (units per second)
        double derivativeCutoff = 1.0;  // Hz, for the speed estimate
    };

    OneEuroFilter() = default;
    explicit OneEuroFilter(const Settings& settings) : _settings(settings) {}

    // Filters one sample taken at `seconds`; the first sample (or one after Reset) passes as is.
    double Filter(double value, double seconds);
    void Reset() { _started = false; }

private:
    static double Alpha(double cutoff, double dt);

    Settings _settings;
    bool _started = false;
    double _value = 0.0;
    double _speed = 0.0;
    double _seconds = 0.0;
};

}  // namespace tracking::cv
