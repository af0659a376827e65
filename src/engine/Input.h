#pragma once

#include <deque>
#include <map>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);

// One finger on the screen in this frame. Positions are screen pixels from the top-left corner.
struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// Touches and the back key as the system reads them in a frame. Backends and the harness inject
// raw events at any time; BeginFrame turns them into this frame's state. A touch that ends is
// still reported, with phase Ended, in the frame it ends, and gone in the next. A press and a
// release that arrive within one frame are spread over two frames, so no tap is lost.
class Input {
public:
    // [SECTION] reading (system code)
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const { return _touches.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return _touches; }
    bool BackKeyDown() const { return _backDown; }  // went down in this frame
    bool BackKey() const { return _backHeld; }      // is held in this frame
    bool BackKeyUp() const { return _backUp; }      // was released in this frame

    // [SECTION] injection (backends, harness)
    void InjectTouchDown(int fingerId, Vector2 position);
    void InjectTouchMove(int fingerId, Vector2 position);
    void InjectTouchUp(int fingerId, Vector2 position);
    void InjectTouchCancel(int fingerId);
    void InjectBackKey(bool down);
    // Moves a finger of this frame to another point, as if it had been there since the input
    // pass (tools: a scripted finger aimed at a control that moved later in the frame, before
    // the UI hit-tests it). A finger not in this frame is left alone.
    void AimTouch(int fingerId, Vector2 position);

    // Called by the engine in the input pass.
    void BeginFrame();

private:
    enum class RawKind { Down, Move, Up, Cancel };
    struct RawEvent {
        RawKind kind;
        Vector2 position;
    };
    struct Finger {
        Touch touch;
        Vector2 lastFramePosition{0.0f};
        bool live = false;  // down and not yet ended
    };

    std::map<int, std::deque<RawEvent>> _pending;
    std::map<int, Finger> _fingers;
    std::vector<Touch> _touches;
    std::deque<bool> _backEvents;
    bool _backDown = false;
    bool _backHeld = false;
    bool _backUp = false;
    bool _backPhysical = false;
};

}  // namespace engine
