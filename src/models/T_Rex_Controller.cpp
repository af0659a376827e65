/*
 * Draws the buttons and handles their presses in the same OnGui call, using the controller
 * reference that OnStart takes.
 */
#include "models/T_Rex_Controller.h"

#include "engine/Gui.h"
#include "engine/SceneObject.h"

// The name serves both as button label and as trigger name, so changing one here changes the
// trigger that is set.
const char* T_Rex_Controller::AnimationName(Animation animation) {
    switch (animation) {
        case Animation::Growl:
            return "Growl";
        case Animation::Run:
            return "Run";
        case Animation::Walk:
            return "Walk";
        case Animation::Idle:
            return "Idle";
    }
    return "";
}

void T_Rex_Controller::OnStart() {
    animator = Object().GetComponent<engine::AnimationController>();
}

void T_Rex_Controller::OnGui(engine::Gui& gui) {
    struct Entry {
        float top;
        Animation animation;
    };
    // Rows start 40 apart and are 30 high, which leaves a gap of 10: the first ends at 50, the
    // next starts at 60.
    static constexpr Entry BUTTONS[] = {
        {20.0f, Animation::Growl},
        {60.0f, Animation::Run},
        {100.0f, Animation::Walk},
        {140.0f, Animation::Idle},
    };
    for (const Entry& b : BUTTONS) {
        std::string label = std::string("Start \"") + AnimationName(b.animation) + "\"";
        if (gui.Button({10.0f, b.top, 100.0f, 30.0f}, label)) {
            StartAnimated(b.animation);
        }
    }
}

// Sets the trigger without resetting the others, unlike TrackerComponentBase. Does nothing when
// the object had no controller at start.
void T_Rex_Controller::StartAnimated(Animation animation) {
    if (engine::AnimationController* anim = animator.Get()) {
        anim->SetTrigger(AnimationName(animation));
    }
}
