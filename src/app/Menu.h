#pragma once

#include <cstdint>

// The main menu's choices.
enum class Menu : int32_t {
    AR = 0,
    ModelOne = 1,  // the 3D mode with the Tyrannosaurus
    ModelTwo = 2,  // the 3D mode with the Spinosaurus
    Default = 3,   // no choice made
};

const char* MenuName(Menu menu);
