#include "backend/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "backend/web/WebCanvas.h"
#include "engine/Engine.h"

namespace {

// [SECTION] the page's side

// The page's orientation: 0 portrait, 1 portrait upside down, 2 landscape (primary), 3 landscape
// (secondary). From the Screen Orientation API, else the old window.orientation, else the shape.
// clang-format off
EM_JS(int, morvanta_page_orientation, (), {
    var type = (screen.orientation && screen.orientation.type) || "";
    if (type.indexOf('portrait-secondary') == 0)
        return 1;
    if (type.indexOf('portrait') == 0)
        return 0;
    if (type.indexOf('landscape-secondary') == 0)
        return 3;
    if (type.indexOf('landscape') == 0)
        return 2;
    if (typeof window.orientation == 'number') {
        var o = window.orientation;
        return o == 180 ? 1 : o == 90 ? 2 : o == -90 ? 3 : 0;
    }
    return window.innerWidth > window.innerHeight ? 2 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, morvanta_lock_orientation, (int kind), {
    var names = [
        'portrait-primary', 'portrait-secondary', 'landscape-primary', 'landscape-secondary', 'any'
    ];
    if (!screen.orientation || !screen.orientation.lock)
        return;
    // Refused outside full screen and installed apps: the layout then follows the page.
    screen.orientation.lock(names[kind]).catch(function(){});
});
// clang-format on

// The browser's back button is the app's back key: the app keeps one entry of its own on top of
// the history, and a step back from it is a press of the key (the entry is then put back).
// clang-format off
EM_JS(void, morvanta_watch_history, (void* input), {
    if (Module.morvantaHistory)
        return;
    var onPop = function() {
        Module['_morvanta_web_back'](input);
        history.pushState({morvanta : 'app'}, "");
    };
    Module.morvantaHistory = onPop;
    history.pushState({morvanta : 'app'}, "");
    window.addEventListener('popstate', onPop);
});
// clang-format on

// clang-format off
EM_JS(void, morvanta_leave_history, (), {
    if (!Module.morvantaHistory)
        return;
    window.removeEventListener('popstate', Module.morvantaHistory);
    Module.morvantaHistory = null;
    history.go(-2);  // past the app's own entry to the page before it
});
// clang-format on

WebInput* Self(void* user) {
    return static_cast<WebInput*>(user);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebInput::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInput::Kind::Down
                          : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInput::Kind::Move
                          : type == EMSCRIPTEN_EVENT_TOUCHEND  ? WebInput::Kind::Up
                                                               : WebInput::Kind::Cancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) {
            continue;
        }
        WebInput::Event event{kind};
        event.finger = WebInput::TOUCH_FINGER_BASE + static_cast<int>(t.identifier % 1000);
        event.page = {static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        Self(user)->Queue(event);
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebInput& input = *Self(user);
    WebInput::Event event{WebInput::Kind::Move};
    event.finger = WebInput::MOUSE_FINGER;
    event.page = {static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 || input.MouseDown()) {
            return EM_FALSE;
        }
        event.kind = WebInput::Kind::Down;
        input.SetMouseDown(true);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (!input.MouseDown()) {
            return EM_FALSE;
        }
    } else {  // up, or the pointer left the canvas
        if (!input.MouseDown() || (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button != 0)) {
            return EM_FALSE;
        }
        event.kind = WebInput::Kind::Up;
        input.SetMouseDown(false);
    }
    input.Queue(event);
    return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    if (e->repeat ||
        (std::strcmp(e->key, "Escape") != 0 && std::strcmp(e->key, "Backspace") != 0)) {
        return EM_FALSE;
    }
    Self(user)->Queue({WebInput::Kind::Back});
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Self(user)->Queue({e->hidden ? WebInput::Kind::Hidden : WebInput::Kind::Shown});
    return EM_FALSE;
}

// Lying flat shows in the motion sensors' tilts: front-to-back (beta) and left-to-right (gamma)
// both near 0 face up, beta near +-180 face down. A browser without sensors (a computer, an
// emulator) sends no values (null): nothing is concluded from those. 0 upright, 1 face up,
// 2 face down.
// clang-format off
EM_JS(void, morvanta_watch_tilt, (), {
    if (Module.morvantaTilt !== undefined) return;
    Module.morvantaTilt = 0;
    window.addEventListener('deviceorientation', function(e) {
        if (e.beta == null || e.gamma == null) return;
        var flat = 25;
        if (Math.abs(e.gamma) < flat && Math.abs(e.beta) < flat) {
            Module.morvantaTilt = 1;
        } else if (Math.abs(e.gamma) < flat && Math.abs(e.beta) > 180 - flat) {
            Module.morvantaTilt = 2;
        } else {
            Module.morvantaTilt = 0;
        }
    });
});

EM_JS(int, morvanta_tilt, (), { return Module.morvantaTilt | 0; });
// clang-format on

engine::DeviceOrientation DeviceFor(engine::ScreenOrientation page) {
    switch (page) {
        case engine::ScreenOrientation::PortraitUpsideDown:
            return engine::DeviceOrientation::PortraitUpsideDown;
        case engine::ScreenOrientation::LandscapeLeft:
            return engine::DeviceOrientation::LandscapeLeft;
        case engine::ScreenOrientation::LandscapeRight:
            return engine::DeviceOrientation::LandscapeRight;
        default:
            return engine::DeviceOrientation::Portrait;
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void morvanta_web_back(void* input) {
    Self(input)->Queue({WebInput::Kind::Back});
}

// [SECTION] the input

WebInput::WebInput(WebCanvas& canvas) : _canvas(canvas) {
    const char* target = "#canvas";
    emscripten_set_touchstart_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mouseleave_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    morvanta_watch_tilt();
    morvanta_watch_history(this);
}

WebInput::~WebInput() {
    emscripten_html5_remove_all_event_listeners();
}

engine::ScreenOrientation WebInput::PageOrientation() const {
    switch (morvanta_page_orientation()) {
        case 1:
            return engine::ScreenOrientation::PortraitUpsideDown;
        case 2:
            return engine::ScreenOrientation::LandscapeLeft;
        case 3:
            return engine::ScreenOrientation::LandscapeRight;
        default:
            return engine::ScreenOrientation::Portrait;
    }
}

void WebInput::RequestOrientation(engine::ScreenOrientation orientation) {
    if (orientation == _locked || orientation == engine::ScreenOrientation::Unknown) {
        return;
    }
    _locked = orientation;
    switch (orientation) {
        case engine::ScreenOrientation::Portrait:
            morvanta_lock_orientation(0);
            break;
        case engine::ScreenOrientation::PortraitUpsideDown:
            morvanta_lock_orientation(1);
            break;
        case engine::ScreenOrientation::LandscapeLeft:
            morvanta_lock_orientation(2);
            break;
        case engine::ScreenOrientation::LandscapeRight:
            morvanta_lock_orientation(3);
            break;
        default:
            morvanta_lock_orientation(4);
            break;
    }
}

void WebInput::LeaveHistory() {
    morvanta_leave_history();
}

void WebInput::Poll(engine::Engine& engine, Outcome& outcome) {
    engine::Input& input = engine.GetInput();
    engine::Screen& screen = engine.GetScreen();
    if (_backHeld) {
        input.InjectBackKey(false);
        _backHeld = false;
    }
    std::vector<Event> events;
    events.swap(_events);
    for (const Event& e : events) {
        engine::Vector2 p{0.0f};
        switch (e.kind) {
            case Kind::Down:
                if (_canvas.PageToScreen(e.page, p)) {
                    input.InjectTouchDown(e.finger, p);
                }
                break;
            case Kind::Move:
                _canvas.PageToScreen(e.page, p);
                input.InjectTouchMove(e.finger, p);
                break;
            case Kind::Up:
                _canvas.PageToScreen(e.page, p);
                input.InjectTouchUp(e.finger, p);
                break;
            case Kind::Cancel:
                input.InjectTouchCancel(e.finger);
                break;
            case Kind::Back:
                if (!_backHeld) {
                    input.InjectBackKey(true);
                    _backHeld = true;
                }
                break;
            case Kind::Hidden:
                outcome.pause = true;
                break;
            case Kind::Shown:
                outcome.pause = false;
                break;
        }
    }
    // A phone held upright points the way the browser turned the page; lying flat is told by
    // the motion sensors alone.
    const int tilt = morvanta_tilt();
    engine::DeviceOrientation device = tilt == 1   ? engine::DeviceOrientation::FaceUp
                                       : tilt == 2 ? engine::DeviceOrientation::FaceDown
                                                   : DeviceFor(PageOrientation());
    if (device != screen.Device()) {
        screen.SetDeviceOrientation(device);
    }
}
