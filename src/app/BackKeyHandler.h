#pragma once

#include "app/Singleton.h"

// On a press of the back key, asks the scene stack to go back by name.
class BackKeyHandler : public Singleton<BackKeyHandler> {
public:
    void OnFrame() override;
};
