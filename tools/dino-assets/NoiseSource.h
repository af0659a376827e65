#pragma once

#include <cstdint>

namespace dinoassets {

// White noise from a fixed seed (xorshift32), the same on every machine and compiler, so the
// generated sounds do not change from one run to the next.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : _state(seed == 0 ? 0x9E3779B9u : seed) {}

    // Uniform in [-1, 1).
    double Next();
    // Uniform in [0, 1).
    double NextUnit();

private:
    uint32_t _state;
};

}  // namespace dinoassets
