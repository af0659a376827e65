#pragma once

#include "engine/Action.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

// An editor-filled wrapper around one button: the viewing modes, their page views, the facts
// carousel and the screenshot preview add and remove click listeners only through it. A
// controller that binds a button more than once removes the old listeners first, so that the
// button never runs a handler twice.
class ComponentButton {
public:
    // [SECTION] editor values
    engine::Ref<engine::Button> _button;

    // [SECTION] listeners
    // Adding the same action twice makes it run twice per click.
    void AddListener(engine::Action action);
    // Removes every code-added listener equal to `action` (same target, same operation); nothing
    // happens if there is none.
    void RemoveListener(const engine::Action& action);
    // Removes every listener added in code; those wired in the editor stay.
    void RemoveAllListeners();
    // Runs the click listeners as if the button had been clicked.
    void Invoke();
    // Whether the button reacts to taps.
    void SetInteractable(bool isInteractable);
};
