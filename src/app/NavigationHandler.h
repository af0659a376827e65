#pragma once

#include "engine/Component.h"

// The back-key router: survives every scene load; on a release of the back key it quits from the
// splash and the menu and returns from either viewing mode to the menu.
class NavigationHandler : public engine::Component {
public:
    void OnCreate() override;
    void OnFrame() override;
};
