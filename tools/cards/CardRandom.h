#pragma once

#include <cstdint>

namespace cards {

// A small deterministic random generator (SplitMix64), so that the cards come out the same on
// every machine and standard library.
class CardRandom {
public:
    explicit CardRandom(uint64_t seed) : _state(seed) {}

    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Index(int count) { return static_cast<int>(Unit() * count); }
    bool Chance(double p) { return Unit() < p; }

private:
    uint64_t _state;
};

}  // namespace cards
