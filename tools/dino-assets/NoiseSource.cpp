/*
 * Steps a 32-bit xorshift state, which must stay non-zero, and scales it to doubles.
 */
#include "NoiseSource.h"

namespace dinoassets {

double NoiseSource::NextUnit() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<double>(_state) / 4294967296.0;
}

double NoiseSource::Next() {
    return 2.0 * NextUnit() - 1.0;
}

}  // namespace dinoassets
