#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/AnimationController.h"

// A debug panel: four immediate-mode buttons in the top-left corner of the screen that set the
// animation triggers "Growl", "Run", "Walk" and "Idle" on its own object's animation controller.
class T_Rex_Controller : public engine::Component {
public:
    enum class Animation { Growl = 0, Run = 1, Walk = 2, Idle = 3 };

    // The enumeration value's name, "Growl".
    static const char* AnimationName(Animation animation);

    void OnStart() override;
    void OnGui(engine::Gui& gui) override;

    // Taken on start from this object.
    engine::Ref<engine::AnimationController> animator;

private:
    void StartAnimated(Animation animation);
};
