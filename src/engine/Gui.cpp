/*
 * Turns each frame's touches into button presses and clicks. BeginFrame must run after the input
 * pass and before the first Button call, because Button only tests its rectangle against the lists
 * built there. `_downs` alone outlives the frame: it remembers where each finger landed until that
 * finger lifts or is canceled.
 */
#include "engine/Gui.h"

#include <algorithm>

#include "engine/Input.h"

namespace engine {

void Gui::BeginFrame(const Input& input) {
    _items.clear();
    _taps.clear();
    _pressing.clear();
    for (const Touch& t : input.Touches()) {
        if (t.phase == TouchPhase::Began) {
            _downs.push_back({t.fingerId, t.position});
        }
        // Searched after the push above, so a finger that began in this frame is found too.
        auto it = std::find_if(_downs.begin(), _downs.end(),
                               [&](const Down& d) { return d.finger == t.fingerId; });
        if (t.phase == TouchPhase::Ended) {
            if (it != _downs.end()) {
                _taps.push_back({it->start, t.position});
            }
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            if (it != _downs.end()) {
                _downs.erase(it);
            }
        } else {
            _pressing.push_back(t.position);
        }
    }
}

bool Gui::Button(Rect rect, std::string_view label) {
    Item item{rect, std::string(label), false};
    for (Vector2 p : _pressing) {
        item.pressed = item.pressed || rect.Contains(p);
    }
    bool clicked = false;
    for (const Tap& tap : _taps) {
        // Only the two end points count: a finger may slide off and back and still click.
        clicked = clicked || (rect.Contains(tap.start) && rect.Contains(tap.end));
    }
    _items.push_back(std::move(item));
    return clicked;
}

}  // namespace engine
