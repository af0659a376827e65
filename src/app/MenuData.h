#pragma once

#include "app/Menu.h"

// The user's last main-menu choice.
struct MenuData {
    static inline Menu currentItem = Menu::Default;
};
