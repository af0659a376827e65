/*
 * Turns raw events, injected at any moment, into one consistent touch and back-key state per
 * frame. Injection only queues; BeginFrame drops fingers that ended, resets the rest, replays each
 * finger's queue as far as one begin or end allows, and then rebuilds `_touches` from `_fingers`.
 * What does not fit stays queued for the next frame. AimTouch works on the finished frame, so it
 * belongs after BeginFrame.
 */
#include "engine/Input.h"

namespace engine {

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    return "?";
}

void Input::InjectTouchDown(int fingerId, Vector2 position) {
    _pending[fingerId].push_back({RawKind::Down, position});
}
void Input::InjectTouchMove(int fingerId, Vector2 position) {
    _pending[fingerId].push_back({RawKind::Move, position});
}
void Input::InjectTouchUp(int fingerId, Vector2 position) {
    _pending[fingerId].push_back({RawKind::Up, position});
}
void Input::InjectTouchCancel(int fingerId) {
    _pending[fingerId].push_back({RawKind::Cancel, {}});
}
void Input::InjectBackKey(bool down) {
    _backEvents.push_back(down);
}

void Input::AimTouch(int fingerId, Vector2 position) {
    auto found = _fingers.find(fingerId);
    if (found == _fingers.end()) {
        return;
    }
    Finger& f = found->second;
    f.touch.position = position;
    // A finger that just began has no earlier position, so its start moves along and its delta
    // stays zero. Otherwise the delta is measured again from the last frame's position.
    if (f.touch.phase == TouchPhase::Began) {
        f.lastFramePosition = position;
    } else {
        f.touch.deltaPosition = position - f.lastFramePosition;
    }
    // `_touches` holds copies, so the change must be repeated there for readers to see it.
    for (Touch& t : _touches) {
        if (t.fingerId == fingerId) {
            t = f.touch;
        }
    }
}

void Input::BeginFrame() {
    // Fingers that ended last frame are gone now.
    for (auto it = _fingers.begin(); it != _fingers.end();) {
        it->second.live ? ++it : it = _fingers.erase(it);
    }
    for (auto& [id, finger] : _fingers) {
        // Must run before the queues are replayed: the deltas below are measured from this
        // position.
        finger.lastFramePosition = finger.touch.position;
        finger.touch.phase = TouchPhase::Stationary;
        finger.touch.deltaPosition = {0.0f, 0.0f};
    }
    for (auto& [id, queue] : _pending) {
        bool changed = false;  // one begin or end per finger and frame
        // Down, Move, Up queued together: the first frame takes Down and Move and reports Began at
        // the moved position, then stops at Up; the second frame reports Ended.
        while (!queue.empty()) {
            RawEvent ev = queue.front();
            auto found = _fingers.find(id);
            bool live = found != _fingers.end() && found->second.live;
            if (ev.kind == RawKind::Down) {
                if (live || changed) {
                    if (live && !changed) {
                        // A second press of a finger that is down: treat as a move.
                        found->second.touch.position = ev.position;
                        found->second.touch.phase = TouchPhase::Moved;
                        queue.pop_front();
                        continue;
                    }
                    // The finger already began or ended in this frame, so the press waits at the
                    // front, and later events wait behind it in order.
                    break;
                }
                Finger f;
                f.touch = {id, ev.position, {0.0f, 0.0f}, TouchPhase::Began};
                f.lastFramePosition = ev.position;
                f.live = true;
                _fingers[id] = f;
                changed = true;
                queue.pop_front();
            } else if (ev.kind == RawKind::Move) {
                // A move without a finger down has nothing to act on; dropping it keeps it from
                // blocking the queue.
                if (!live) {
                    queue.pop_front();
                    continue;
                }
                Touch& t = found->second.touch;
                t.position = ev.position;
                // Began must survive a move in the same frame, or readers would never see the
                // touch start.
                if (t.phase != TouchPhase::Began) {
                    t.phase = TouchPhase::Moved;
                }
                queue.pop_front();
            } else {
                if (!live) {
                    queue.pop_front();
                    continue;
                }
                if (changed) {
                    break;  // began this frame: end it in the next
                }
                Touch& t = found->second.touch;
                if (ev.kind == RawKind::Up) {
                    t.position = ev.position;
                    t.phase = TouchPhase::Ended;
                } else {
                    t.phase = TouchPhase::Canceled;
                }
                // The entry stays in `_fingers` so that this frame can still report the end; the
                // next BeginFrame erases it.
                found->second.live = false;
                changed = true;
                queue.pop_front();
            }
        }
    }
    for (auto it = _pending.begin(); it != _pending.end();) {
        it->second.empty() ? it = _pending.erase(it) : ++it;
    }
    _touches.clear();
    for (auto& [id, finger] : _fingers) {
        Touch& t = finger.touch;
        t.deltaPosition = t.phase == TouchPhase::Began ? Vector2{0.0f, 0.0f}
                                                       : t.position - finger.lastFramePosition;
        // Several moves can cancel out: from x 10 to 12 and back to 10 is reported as Stationary.
        if (t.phase == TouchPhase::Moved && t.deltaPosition == Vector2{0.0f, 0.0f}) {
            t.phase = TouchPhase::Stationary;
        }
        _touches.push_back(t);
    }

    _backDown = false;
    _backUp = false;
    // One back event is taken per frame, so a quick press and release show up in two successive
    // frames. A repeated press uses up its frame without raising `_backDown` again.
    if (!_backEvents.empty()) {
        bool down = _backEvents.front();
        _backEvents.pop_front();
        if (down && !_backPhysical) {
            _backDown = true;
        } else if (!down && _backPhysical) {
            _backUp = true;
        }
        _backPhysical = down;
    }
    _backHeld = _backPhysical;
}

}  // namespace engine
