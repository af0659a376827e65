/*
 * Turns SDL events into the touches, back key and orientation changes the engine understands. The
 * left button acts as one finger, real fingers pass through under their own ids, and a
 * right-button drag or a wheel notch plays a two-finger pinch. Both pinches share the same pair of
 * fingers and the same centre, so the pinch flag and the wheel's frame count decide which of them
 * may move or lift the pair. Window events end up in the outcome handed to Poll, or turn the
 * device when the window changes between wide and tall.
 */
#include "backend/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backend/sdl/SdlWindow.h"
#include "engine/Engine.h"
#include "engine/ui/UiInputSystem.h"

namespace {

constexpr float PINCH_START = 240.0f;  // screen pixels between the pinch's fingers at first
// From 240 pixels, a notch one way ends at 276 and the other way at about 209.
constexpr float WHEEL_STEP = 1.15f;    // one wheel notch spreads the fingers by this much

bool IsLandscape(engine::DeviceOrientation o) {
    return o == engine::DeviceOrientation::LandscapeLeft ||
           o == engine::DeviceOrientation::LandscapeRight;
}

}  // namespace

// Presses and wheel notches are dropped when this returns false. Moves and releases go on
// regardless, so a finger already down still gets its up.
bool SdlInput::ToScreen(float x, float y, engine::Vector2& out) const {
    return _window.WindowToScreen({x, y}, out);
}

// The first call puts both fingers down and later calls move them, level with each other on either
// side of _pinchCenter, which must be set beforehand. A distance of 240 puts them 120 pixels left
// and right.
void SdlInput::PinchTo(engine::Engine& engine, float distance) {
    engine::Input& input = engine.GetInput();
    // At least 8 pixels apart, so the fingers never meet or swap sides.
    engine::Vector2 half{std::max(distance, 8.0f) * 0.5f, 0.0f};
    if (!_pinching) {
        input.InjectTouchDown(PINCH_FINGER, _pinchCenter - half);
        input.InjectTouchDown(PINCH_FINGER + 1, _pinchCenter + half);
        _pinching = true;
    } else {
        input.InjectTouchMove(PINCH_FINGER, _pinchCenter - half);
        input.InjectTouchMove(PINCH_FINGER + 1, _pinchCenter + half);
    }
    _pinchDistance = distance;
}

// Lifts the fingers using the last distance given to PinchTo. Without a pinch it does nothing, so
// a stray right-button release is harmless.
void SdlInput::EndPinch(engine::Engine& engine) {
    if (!_pinching) {
        return;
    }
    engine::Vector2 half{_pinchDistance * 0.5f, 0.0f};
    engine.GetInput().InjectTouchUp(PINCH_FINGER, _pinchCenter - half);
    engine.GetInput().InjectTouchUp(PINCH_FINGER + 1, _pinchCenter + half);
    _pinching = false;
}

void SdlInput::StepWheel(engine::Engine& engine) {
    // A wheel notch is a short pinch over three frames: fingers down, spread (or closed), up.
    if (_wheelFrames == 3) {
        PinchTo(engine, PINCH_START);
    } else if (_wheelFrames == 2) {
        PinchTo(engine, _wheelTarget);
    } else if (_wheelFrames == 1) {
        EndPinch(engine);
    }
    // One stage per call, 3 to 2 to 1 to 0, so down, move and up reach the engine in separate
    // polls.
    if (_wheelFrames > 0) {
        --_wheelFrames;
    }
}

// The wheel steps before the events are read, so a notch found in this poll puts its fingers down
// in the next one.
void SdlInput::Poll(engine::Engine& engine, Outcome& outcome) {
    StepWheel(engine);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event, engine, outcome);
    }
}

void SdlInput::Handle(const SDL_Event& event, engine::Engine& engine, Outcome& outcome) {
    engine::Input& input = engine.GetInput();
    engine::Screen& screen = engine.GetScreen();
    engine::Vector2 p{0.0f};
    switch (event.type) {
        case SDL_QUIT:
            outcome.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    outcome.quit = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    outcome.pause = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Events apply in order and the last one wins: focus lost and regained within
                    // one poll leaves pause false.
                    outcome.pause = false;
                    outcome.showAgain = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    outcome.showAgain = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    outcome.showAgain = true;
                    // 1 for wide, -1 for tall, 0 for square.
                    int shape = event.window.data1 > event.window.data2   ? 1
                                : event.window.data1 < event.window.data2 ? -1
                                                                          : 0;
                    // Asked on every size change, whatever the shape, so that a resize the window
                    // claims as its own does not turn the device again.
                    const bool ownTurn =
                        _window.TakeOwnResize(event.window.data1, event.window.data2);
                    // Only a flip between wide and tall turns the device: 800 × 600 becoming 600 ×
                    // 800 takes a landscape device to portrait. While _lastShape is 0 there is
                    // nothing to compare with, so the shape is just recorded.
                    if (!ownTurn && shape != 0 && shape != _lastShape && _lastShape != 0) {
                        bool landscape = IsLandscape(screen.Device());
                        if (shape > 0 && !landscape) {
                            screen.SetDeviceOrientation(engine::DeviceOrientation::LandscapeLeft);
                        } else if (shape < 0 && landscape) {
                            screen.SetDeviceOrientation(engine::DeviceOrientation::Portrait);
                        }
                    }
                    // A square size is not remembered, so dragging from wide through square to
                    // tall still counts as a flip.
                    if (shape != 0) {
                        _lastShape = shape;
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. The finger cases below
            // handle them, and taking both would press twice.
            if (event.button.which == SDL_TOUCH_MOUSEID ||
                !ToScreen(event.button.x, event.button.y, p)) {
                break;
            }
            if (event.button.button == SDL_BUTTON_LEFT && !_mouseDown) {
                input.InjectTouchDown(MOUSE_FINGER, p);
                _mouseDown = true;
            } else if (event.button.button == SDL_BUTTON_RIGHT && !_pinching) {
                _pinchCenter = p;
                _pinchStartY = p.y;
                PinchTo(engine, PINCH_START);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), p);
            if (auto* ui = engine.GetSystem<engine::UiInputSystem>()) {
                ui->SetPointer(p);
            }
            if (_mouseDown) {
                input.InjectTouchMove(MOUSE_FINGER, p);
            }
            // The distance grows exponentially with the drag, so equal drags scale equally and it
            // never reaches zero. A p.y 300 less than at the press gives 240 × e, about 652
            // pixels; 300 more gives about 88. A wheel pinch under way is left alone.
            if (_pinching && _wheelFrames == 0) {
                PinchTo(engine, PINCH_START * std::exp((_pinchStartY - p.y) / 300.0f));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            ToScreen(event.button.x, event.button.y, p);
            if (event.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                input.InjectTouchUp(MOUSE_FINGER, p);
                // Cleared only by a release that had a matching press, which keeps the finger's
                // downs and ups paired.
                _mouseDown = false;
            } else if (event.button.button == SDL_BUTTON_RIGHT && _wheelFrames == 0) {
                EndPinch(engine);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // The finger pair is busy during a pinch, and y is 0 for purely sideways scrolling.
            // Several notches read in one poll make a single pinch in the direction of the last.
            if (_pinching || event.wheel.y == 0) {
                break;
            }
            int mx = 0, my = 0;
            // The pinch is centred on the mouse pointer, so the zoom happens where the user
            // points.
            SDL_GetMouseState(&mx, &my);
            if (!ToScreen(static_cast<float>(mx), static_cast<float>(my), _pinchCenter)) {
                break;
            }
            _wheelTarget = PINCH_START * (event.wheel.y > 0 ? WHEEL_STEP : 1.0f / WHEEL_STEP);
            _wheelFrames = 3;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so 0.5 in a window 800 wide
            // becomes 400 before the conversion to screen pixels.
            int ww = 0, wh = 0;
            _window.WindowSize(ww, wh);
            ToScreen(event.tfinger.x * static_cast<float>(ww),
                     event.tfinger.y * static_cast<float>(wh), p);
            // SDL's finger ids are 64-bit; the remainder keeps the result a small int near the
            // base. Id 5123 becomes base + 123, the same for its down, moves and up.
            int finger = TOUCH_FINGER_BASE + static_cast<int>(event.tfinger.fingerId % 1000);
            if (event.type == SDL_FINGERDOWN) {
                input.InjectTouchDown(finger, p);
            } else if (event.type == SDL_FINGERMOTION) {
                input.InjectTouchMove(finger, p);
            } else {
                input.InjectTouchUp(finger, p);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = event.type == SDL_KEYDOWN;
            SDL_Keycode key = event.key.keysym.sym;
            bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                // Both press and release are passed on, but a held key's repeats are not, so one
                // hold is one press.
                if (!event.key.repeat) {
                    input.InjectBackKey(down);
                }
                break;
            }
            // The shortcuts below act once, on the first press.
            if (!down || event.key.repeat) {
                break;
            }
            if (key == SDLK_F1) {
                if (auto* ui = engine.GetSystem<engine::UiInputSystem>()) {
                    ui->SetOutlineHovered(!ui->OutlineHovered());
                }
                break;
            }
            if (!ctrl) {
                break;
            }
            switch (key) {
                case SDLK_UP:
                    screen.SetDeviceOrientation(engine::DeviceOrientation::Portrait);
                    break;
                case SDLK_DOWN:
                    screen.SetDeviceOrientation(engine::DeviceOrientation::PortraitUpsideDown);
                    break;
                case SDLK_LEFT:
                    screen.SetDeviceOrientation(engine::DeviceOrientation::LandscapeLeft);
                    break;
                case SDLK_RIGHT:
                    screen.SetDeviceOrientation(engine::DeviceOrientation::LandscapeRight);
                    break;
                case SDLK_PAGEUP:
                    screen.SetDeviceOrientation(engine::DeviceOrientation::FaceUp);
                    break;
                case SDLK_PAGEDOWN:
                    screen.SetDeviceOrientation(engine::DeviceOrientation::FaceDown);
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}
