#pragma once

#include "ModelBuilder.h"

namespace dinoassets {

// The Spinosaurus: a long, narrow crocodile snout with a rosette of teeth at its tip, a tall sail
// of spines along the back, strong arms with a thumb claw, short legs and a long tail ending in a
// paddle fin. Jungle green with a pale belly and an orange-red striped sail. Root "Spinosaurus";
// parts:
//   Hips/{Spine/{Sail, Neck/Head/Jaw, ArmL/ForearmL, ArmR/ForearmR},
//         ThighL/ShinL/FootL, ThighR/ShinR/FootR, Tail1/Tail2/Tail3/Tail4/Tail5}
class SpinosaurusModel {
public:
    static constexpr const char* ROOT = "Spinosaurus";
    static constexpr int TAIL_SEGMENTS = 5;

    static ModelBuilder Build();
};

}  // namespace dinoassets
