#pragma once

#include "ModelBuilder.h"

namespace dinoassets {

// The Tyrannosaurus, chunky and friendly: a massive deep head (about a sixth of its length) with
// big eyes under soft brows and a row of short teeth over the lower jaw, a thick neck, a round
// chest, tiny two-fingered arms, heavy thighs, a thick tail held level. Warm brown-orange with a
// sand belly and throat and dark stripes over the back. Root "TRex"; joints:
//   Hips/{Spine/{Neck/Head/Jaw, ArmL/ForearmL, ArmR/ForearmR},
//         ThighL/ShinL/FootL, ThighR/ShinR/FootR, Tail1/Tail2/Tail3/Tail4}
class TRexModel {
public:
    static constexpr const char* ROOT = "TRex";
    static constexpr int TAIL_SEGMENTS = 4;

    static ModelBuilder Build();
};

}  // namespace dinoassets
