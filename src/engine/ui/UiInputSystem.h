#pragma once

#include <optional>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class Button;
class RectTransform;

// Delivers this frame's taps to the UI, as a phone does, in the UI input point of the frame:
//
// - A finger that goes down is hit-tested front to back (see UiLayout for the order): the first
//   element under it that is a raycast target (it carries a button, or an image widget that
//   catches taps) and whose UI groups all block input catches it. Elements under a group that
//   does not block input (a hidden group) let the finger through to what lies beneath.
// - The element that catches it hands it to the nearest button on it or above it, if that button
//   takes taps: the button's own flag, its object active, and every UI group above the caught
//   element interactable. Otherwise the tap is swallowed: a non-interactable group that blocks
//   input stops the tap, and nothing in it reacts. This is the one place where UI input is gated.
// - When the finger comes up, the point is hit-tested again; if it reaches the same button, and
//   the button still takes taps, the button is clicked: its click listeners run.
//
// Debug aid: with the outline on, the element that would catch a tap under the pointer (the last
// finger position, or the pointer a backend reports) is kept for the renderer to outline.
class UiInputSystem : public EngineSystem {
public:
    struct Hit {
        Ref<RectTransform> element;  // the element that caught the point; empty: none did
        Ref<Button> button;          // the button a tap there goes to; empty: none, or swallowed
    };

    // [SECTION] frame points
    void UiInput(Engine& engine) override;
    // Presses made in the old scene end with it.
    void SceneChanged(Engine& engine) override;

    // [SECTION] hit testing (also for tools: the scenario runner, the harness)
    Hit HitTest(Engine& engine, Vector2 point);
    // Whether a finger is down on this button now (a press that began on it and has not ended).
    bool IsPressed(const Button& button) const;
    // The layout of the last UI input pass, back to front.
    const UiLayout& Layout() const { return _layout; }

    // [SECTION] debug outline
    void SetOutlineHovered(bool on) { _outlineHovered = on; }
    bool OutlineHovered() const { return _outlineHovered; }
    // Where a mouse points (desktop backends); touches move the pointer too.
    void SetPointer(Vector2 point) { _pointer = point; }
    std::optional<Vector2> Pointer() const { return _pointer; }
    // With the outline on: the element under the pointer that would catch a tap; else null.
    RectTransform* HoveredElement() const { return _hovered.Get(); }

private:
    struct Press {
        int finger = 0;
        Ref<Button> button;  // empty: the press was swallowed or hit nothing
    };

    // Lays out again only if a click may have changed the tree since the last pass.
    Hit FreshHitTest(Engine& engine, Vector2 point);
    Hit HitTestLaidOut(Vector2 point) const;
    // The gate: the button a tap caught by `element` goes to, or null.
    static Button* TapTarget(const UiElement& element);
    void Click(Engine& engine, Button& button);

    UiLayout _layout;
    bool _layoutStale = true;
    std::vector<Press> _presses;
    bool _outlineHovered = false;
    std::optional<Vector2> _pointer;
    Ref<RectTransform> _hovered;
};

}  // namespace engine
