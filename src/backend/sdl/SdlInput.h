#pragma once

#include <optional>

#include "engine/Math.h"

union SDL_Event;
class SdlWindow;
namespace engine {
class Engine;
}

// Turns the window's events into the phone's input, in emulated-screen pixels:
//   - left mouse drag: one finger; right drag (up spreads, down closes) or the wheel: a
//     two-finger pinch around the pointer; real touchscreen fingers pass through, several at once;
//   - Escape and Backspace: the back key;
//   - Ctrl+arrow keys turn the simulated device (up: portrait, down: upside down, left/right:
//     landscape), Ctrl+PageUp/PageDown lay it face up/down; making the window wider than tall
//     (or taller than wide) turns it to landscape (or portrait);
//   - F1 switches the outline of the UI element under the pointer;
//   - minimising or losing focus pauses, coming back resumes; closing the window quits.
class SdlInput {
public:
    struct Outcome {
        bool quit = false;
        std::optional<bool> pause;  // set when the app should pause (true) or resume (false)
        bool showAgain = false;     // the window's picture was lost (uncovered, resized, shown)
    };

    explicit SdlInput(SdlWindow& window) : _window(window) {}

    // Handles every waiting event; call once a frame before stepping the engine.
    void Poll(engine::Engine& engine, Outcome& outcome);
    void Handle(const SDL_Event& event, engine::Engine& engine, Outcome& outcome);

    // Finger numbers: the mouse's finger, the pinch's two, and touchscreen fingers above.
    static constexpr int MOUSE_FINGER = 0;
    static constexpr int PINCH_FINGER = 10;
    static constexpr int TOUCH_FINGER_BASE = 100;

private:
    void PinchTo(engine::Engine& engine, float distance);
    void EndPinch(engine::Engine& engine);
    void StepWheel(engine::Engine& engine);
    bool ToScreen(float x, float y, engine::Vector2& out) const;

    SdlWindow& _window;
    bool _mouseDown = false;
    bool _pinching = false;
    engine::Vector2 _pinchCenter{0.0f};
    float _pinchStartY = 0, _pinchDistance = 0;
    int _wheelFrames = 0;  // frames left in a wheel pinch: down, move, up
    float _wheelTarget = 0;
    int _lastShape = 0;  // -1 taller, 1 wider
};
