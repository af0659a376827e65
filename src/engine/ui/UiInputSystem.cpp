/*
 * Turns touches into button clicks by hit testing the laid-out UI elements. Each input pass lays
 * out the UI, remembers for each finger the button its touch began on, and clicks that button if
 * the finger lifts over it again. The layout is shared by the hit tests of a pass; a click or a
 * scene change marks it stale, and the next hit test then lays out again.
 */
#include "engine/ui/UiInputSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiInputSystem::UiInput(Engine& engine) {
    _layout.Run(engine);
    _layoutStale = false;
    for (const Touch& touch : engine.GetInput().Touches()) {
        _pointer = touch.position;
        auto press = std::find_if(_presses.begin(), _presses.end(),
                                  [&](const Press& p) { return p.finger == touch.fingerId; });
        switch (touch.phase) {
            case TouchPhase::Began: {
                Hit hit = FreshHitTest(engine, touch.position);
                if (press != _presses.end()) {
                    // A finger that begins again without having ended replaces its old press, so a
                    // finger has at most one entry.
                    press->button = hit.button;
                } else {
                    _presses.push_back({touch.fingerId, hit.button});
                }
                break;
            }
            case TouchPhase::Ended: {
                if (press == _presses.end()) {
                    break;
                }
                // Copied and erased before the click: a listener that leads to SceneChanged()
                // clears the list, which would leave this iterator dangling.
                Ref<Button> pressed = press->button;
                _presses.erase(press);
                if (!pressed) {
                    break;
                }
                // Tested anew at the release point, so a finger that slid off the button, or a
                // button that no longer accepts taps, gives no click.
                Hit hit = FreshHitTest(engine, touch.position);
                if (Button* button = hit.button.Get(); button && button == pressed.Get()) {
                    Click(engine, *button);
                }
                break;
            }
            case TouchPhase::Canceled:
                if (press != _presses.end()) {
                    _presses.erase(press);
                }
                break;
            // Moving keeps the press, so a finger may leave the button and come back before it
            // lifts.
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                break;
        }
    }
    if (_outlineHovered && _pointer) {
        _hovered = FreshHitTest(engine, *_pointer).element;
    } else {
        _hovered.Reset();
    }
}

void UiInputSystem::SceneChanged(Engine& /*engine*/) {
    // A finger held down across the change must not click anything when it lifts.
    _presses.clear();
    _hovered.Reset();
    _layoutStale = true;
}

UiInputSystem::Hit UiInputSystem::HitTest(Engine& engine, Vector2 point) {
    _layout.Run(engine);
    _layoutStale = false;
    return HitTestLaidOut(point);
}

UiInputSystem::Hit UiInputSystem::FreshHitTest(Engine& engine, Vector2 point) {
    if (_layoutStale) {
        _layout.Run(engine);
        _layoutStale = false;
    }
    return HitTestLaidOut(point);
}

UiInputSystem::Hit UiInputSystem::HitTestLaidOut(Vector2 point) const {
    const auto& elements = _layout.Elements();
    // Walked from the end, so of two elements under the point the later one in the list wins.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const RectTransform* rect = it->rect.Get();
        if (!rect || !it->raycastTarget || !it->groups.blocksInput ||
            !rect->ContainsScreenPoint(point)) {
            continue;
        }
        Hit hit;
        hit.element = it->rect;
        // The first element that catches the point ends the search even if it yields no button, so
        // a picture can shield a button behind it.
        hit.button = TapTarget(*it);
        return hit;
    }
    return {};
}

Button* UiInputSystem::TapTarget(const UiElement& element) {
    if (!element.groups.interactable) {
        return nullptr;  // a group that blocks input but is not interactable swallows the tap
    }
    // Climbs from the element hit, so a tap on an icon or label inside a button finds that button.
    for (SceneObject* o = &element.rect->Object(); o; o = o->Parent()) {
        if (Button* button = o->GetComponent<Button>()) {
            // The nearest button decides alone: if it refuses taps, a button further up is not
            // tried.
            return button->AcceptsTaps() ? button : nullptr;
        }
    }
    return nullptr;
}

void UiInputSystem::Click(Engine& engine, Button& button) {
    // Listeners may change the tree (show a panel, rebind buttons): lay out again before the next
    // hit test.
    _layoutStale = true;
    engine.Guarded(button, "click", [&] { button.OnClick().Invoke(); });
}

bool UiInputSystem::IsPressed(const Button& button) const {
    return std::any_of(_presses.begin(), _presses.end(),
                       [&](const Press& p) { return p.button.Get() == &button; });
}

}  // namespace engine
