#pragma once

#include "engine/Component.h"
#include "engine/ui/ClickEvent.h"

namespace engine {

// A tappable UI element: a press and a release on its rectangle click it, when it and every UI
// group above it are interactable (the UI input system decides; see UiInputSystem).
class Button : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;
    ClickEvent& OnClick() { return _onClick; }
    const ClickEvent& OnClick() const { return _onClick; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }

private:
    ClickEvent _onClick;
    bool _interactable = true;
};

}  // namespace engine
