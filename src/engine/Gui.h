#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Input;

// Immediate-mode GUI for debug panels: controls are declared anew in every frame's GUI pass, in
// screen pixels from the top-left corner, and drawn on top of everything. Not scaled to the
// screen's density: a debug panel keeps its fixed pixel rectangles.
class Gui {
public:
    struct Item {
        Rect rect;
        std::string label;
        bool pressed = false;  // a finger is down on it
    };

    // True in the frame in which a tap (a press and a release, both inside) completes on it.
    bool Button(Rect rect, std::string_view label);

    // What was declared in this frame (the renderer draws it; the scenario dump lists it).
    const std::vector<Item>& Items() const { return _items; }

    // Called by the engine around the GUI pass.
    void BeginFrame(const Input& input);

private:
    struct Tap {
        Vector2 start;
        Vector2 end;
    };
    std::vector<Item> _items;
    std::vector<Tap> _taps;          // taps completed in this frame
    std::vector<Vector2> _pressing;  // fingers down in this frame
    struct Down {
        int finger;
        Vector2 start;
    };
    std::vector<Down> _downs;
};

}  // namespace engine
