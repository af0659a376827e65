#pragma once

#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/ClickEvent.h"

namespace engine {

// A tappable UI element: a press and a release on it (or on anything drawn in front of it inside
// it, such as its icon and label) click it, when it and every UI group above it are interactable.
// UiInputSystem delivers the taps. A button is a raycast target: it catches taps that reach it,
// interactable or not.
class Button : public Component {
public:
    // Answers the operation "Click": its listeners run as for a tap, whatever covers it and
    // whether or not it takes taps (a tester's direct call, an editor-wired call).
    Button();
    void Inspect(nlohmann::json& properties) const override;
    ClickEvent& OnClick() { return _onClick; }
    const ClickEvent& OnClick() const { return _onClick; }
    // The button's own flag.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // Its own flag, its object active, and every UI group on its object and above interactable.
    bool AcceptsTaps() const;

private:
    ClickEvent _onClick;
    bool _interactable = true;
};

// Listener changes on a button the scene may have left empty (or that is gone): nothing happens
// then, instead of a dereference of nothing.
void AddClickListener(const Ref<Button>& button, Action action);
void RemoveAllClickListeners(const Ref<Button>& button);

}  // namespace engine
