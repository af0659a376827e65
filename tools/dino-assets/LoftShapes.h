#pragma once

#include <vector>

#include "MeshBuilder.h"

namespace dinoassets {

// Helpers shared by the dinosaur designs for placing details (teeth, eyes) on a loft's surface.
class LoftShapes {
public:
    // The ring of a loft that runs along +z (or -z) interpolated at `z`, clamped to its ends.
    static Ring RingAtZ(const std::vector<Ring>& rings, float z);
    // Every ring of `rings` scaled about its centre (x stays put, y and z spread).
    static std::vector<Ring> Thicker(std::vector<Ring> rings, float factor);
    // A row of `count` cone teeth along one side (`side` = +1 left, -1 right) of the mouth edge
    // of `rings`, from z0 to z1, each pointing along `direction` by `length`; `edge` places the
    // row across the loft (0 = centre line, 1 = full half width), `level` down from the centre
    // in units of the ring's half height (negative: above the centre).
    static void TeethRow(MeshBuilder& mesh, const std::vector<Ring>& rings, int count, float z0,
                         float z1, float side, float edge, float level, float direction,
                         float length, float radius, int material);
};

}  // namespace dinoassets
