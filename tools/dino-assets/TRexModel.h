#pragma once

#include "ModelBuilder.h"

namespace dinoassets {

// The Tyrannosaurus: a big boxy head with a heavy jaw and a row of overhanging teeth, a deep
// chest, tiny two-fingered arms, thick drumstick legs and a heavy tail held off the ground.
// Warm brown-orange with a sand belly and throat. Root "TRex"; parts:
//   Hips/{Spine/{Neck/Head/Jaw, ArmL/ForearmL, ArmR/ForearmR},
//         ThighL/ShinL/FootL, ThighR/ShinR/FootR, Tail1/Tail2/Tail3/Tail4}
class TRexModel {
public:
    static constexpr const char* ROOT = "TRex";
    static constexpr int TAIL_SEGMENTS = 4;

    static ModelBuilder Build();
};

}  // namespace dinoassets
