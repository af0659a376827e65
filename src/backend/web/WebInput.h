#pragma once

#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Screen.h"

class WebCanvas;
namespace engine {
class Engine;
}

// The page's events as the phone's input, in screen pixels:
//   - touches on the canvas, every finger on its own (the pinches of the AR and 3D scenes); a
//     mouse's left button is one finger, for browsers on a computer;
//   - the browser's back (a step back in its history) and Escape or Backspace: the back key;
//   - the page hidden (another tab, the phone's home screen) pauses, shown again resumes;
//   - the screen's orientation (the browser turns the page itself) and the device held face up
//     or down, from the motion sensors where the browser gives them.
// Events arrive between animation frames and are applied, in order, by Poll at the start of the
// next one.
class WebInput {
public:
    struct Outcome {
        std::optional<bool> pause;  // set when the app should pause (true) or resume (false)
    };

    explicit WebInput(WebCanvas& canvas);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Applies the events that arrived since the last call to the engine's input and screen.
    void Poll(engine::Engine& engine, Outcome& outcome);
    // The orientation of the page as the browser shows it now (portrait or landscape, primary or
    // secondary), for the screen's viewport.
    engine::ScreenOrientation PageOrientation() const;
    // Asks the browser to hold the page in the orientation the app requests (browsers allow it in
    // full screen or an installed app only; elsewhere the layout follows the page).
    void RequestOrientation(engine::ScreenOrientation orientation);
    // Leaves the app's place in the browser's history (the app has quit): the browser goes back
    // to the page before it, where there is one.
    void LeaveHistory();

    static constexpr int MOUSE_FINGER = 0;
    static constexpr int TOUCH_FINGER_BASE = 100;

    // [SECTION] called by the page's event handlers
    enum class Kind { Down, Move, Up, Cancel, Back, Hidden, Shown };
    struct Event {
        Kind kind;
        int finger = 0;
        engine::Vector2 page{0.0f};  // canvas CSS pixels
    };
    void Queue(const Event& event) { _events.push_back(event); }
    WebCanvas& Canvas() { return _canvas; }
    bool MouseDown() const { return _mouseDown; }
    void SetMouseDown(bool down) { _mouseDown = down; }

private:
    WebCanvas& _canvas;
    std::vector<Event> _events;
    bool _mouseDown = false;
    bool _backHeld = false;  // a back press went down last frame and goes up in this one
    engine::ScreenOrientation _locked = engine::ScreenOrientation::Unknown;
};
