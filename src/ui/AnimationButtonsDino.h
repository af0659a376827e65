#pragma once

#include "engine/Ref.h"
#include "engine/ui/UiGroup.h"
#include "ui/ComponentButton.h"

// The Growl / Run / Walk buttons of a viewing mode and the UI group that holds them; the group's
// interactable flag makes the three usable or unusable together. Filled in the editor; the
// properties only return the fields.
class AnimationButtonsDino {
public:
    // [SECTION] editor values
    ComponentButton _growlButton;
    ComponentButton _runButton;
    ComponentButton _walkButton;
    engine::Ref<engine::UiGroup> _contentCanvasGroup;

    // [SECTION] properties
    ComponentButton& GrowlButton() { return _growlButton; }
    ComponentButton& RunButton() { return _runButton; }
    ComponentButton& WalkButton() { return _walkButton; }
    engine::UiGroup* ContentCanvasGroup() const { return _contentCanvasGroup.Get(); }
};
