#pragma once

#include "engine/Component.h"
#include "ui/AnimationButtonsDino.h"

// The AR screen's page view: the Growl / Run / Walk buttons of the portrait layout and of the
// landscape layout.
class PageARViewController : public engine::Component {
public:
    // [SECTION] editor values
    AnimationButtonsDino _portraitAnimationButtons;
    AnimationButtonsDino _landscapeAnimationButtons;

    // [SECTION] properties
    AnimationButtonsDino& Portrait() { return _portraitAnimationButtons; }
    AnimationButtonsDino& Landscape() { return _landscapeAnimationButtons; }

    // Sets (clears) interactable on the button group of Portrait, then of Landscape; their
    // opacity and input blocking are not touched.
    void OnActiveAnimButtons();
    void OnDeactiveAnimButtons();
};
