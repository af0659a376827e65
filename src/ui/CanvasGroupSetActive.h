#pragma once

#include "engine/ui/UiGroup.h"

// The show/hide step for a UI group. Shown: opacity 1, interactable, blocks input. Hidden:
// opacity 0, not interactable, not blocking, so taps reach what lies beneath. The objects in the
// group stay active either way. The three values are set in that order.
void CanvasGroupSetActive(engine::UiGroup& group, bool isActive);
