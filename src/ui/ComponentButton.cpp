/*
 * Forwards each call to the wrapped button, the listener methods to its click event. _button is
 * used without a check, so it must be filled before the first call.
 */
#include "ui/ComponentButton.h"

void ComponentButton::AddListener(engine::Action action) {
    _button->OnClick().AddListener(std::move(action));
}

void ComponentButton::RemoveListener(const engine::Action& action) {
    _button->OnClick().RemoveListener(action);
}

void ComponentButton::RemoveAllListeners() {
    _button->OnClick().RemoveAllListeners();
}

void ComponentButton::Invoke() {
    _button->OnClick().Invoke();
}

void ComponentButton::SetInteractable(bool isInteractable) {
    _button->SetInteractable(isInteractable);
}
