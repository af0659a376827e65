#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/AnimationController.h"
#include "engine/ui/Button.h"

// The menu's instructions panel: one button that alternately slides the panel down ("GoDown")
// and back up ("GoUp"). Each tap rebinds the button to the other operation; the change takes
// effect from the next tap.
class MenuScript : public engine::Component {
public:
    void OnStart() override;

    // [SECTION] editor values
    engine::Ref<engine::Button> _instuctions;  // part of the panel's layout; no behaviour
    engine::Ref<engine::Button> _back;         // part of the panel's layout; no behaviour
    engine::Ref<engine::Button> _mainBTN;      // toggles the panel
    engine::Ref<engine::AnimationController> _anim;

private:
    void Show();
    void Hide();
};
