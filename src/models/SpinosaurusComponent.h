#pragma once

#include "models/TrackerComponentBase.h"

// The model component of the Spinosaurus: its animation requests are the base's; the type itself
// tells the species to the viewing modes.
class SpinosaurusComponent : public TrackerComponentBase {};
