#pragma once

#include "engine/Component.h"
#include "ui/AnimationButtonsDino.h"
#include "ui/ComponentButton.h"

// The buttons of the 3D page: the landscape Growl / Run / Walk set, the back button and the
// screenshot button. Filled in the editor; the properties only return the fields.
class Page3dViewController : public engine::Component {
public:
    // [SECTION] editor values
    AnimationButtonsDino _landscapeAnimationButtons;
    ComponentButton _backButton;
    ComponentButton _screenshotButton;

    // [SECTION] properties
    AnimationButtonsDino& Landscape() { return _landscapeAnimationButtons; }
    ComponentButton& BackButton() { return _backButton; }
    ComponentButton& ScreenshotButton() { return _screenshotButton; }

    // [SECTION] the animation buttons
    // Makes the Growl / Run / Walk set take taps: sets its UI group interactable. Its opacity and
    // its blocks-input flag are left as they are.
    void OnActiveAnimButtons();
    // Makes the set ignore taps while it stays visible: clears only that flag.
    void OnDeactiveAnimButtons();
};
