#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/Coroutine.h"

namespace engine {

// [SECTION] what a routine waits for
enum class WaitKind { None, ScaledSeconds, RealSeconds, EndOfFrame, NextFrame };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
};

// A timed routine: a C++20 coroutine started on a component with Component::StartRoutine.
//
//     engine::Routine LoadNextSceneAfter(float seconds) {
//         co_await engine::WaitSeconds{seconds};
//         LoadNextSceneAsync(Scene::FamiliesPrivacyPolicy);
//     }
//
// The first step runs inside StartRoutine, before it returns. Each later step runs in the frame in
// which its wait ends (see Engine.h for where in the frame). The routine ends when it returns,
// when it is stopped through its handle, when its component is destroyed, or when an exception
// escapes a step (the exception goes to the debug log as an error).
class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(_handle, {}); }

private:
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// [SECTION] awaitables
// Waits this many seconds of scaled game time (a time scale of 0 holds it).
struct WaitSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::ScaledSeconds, seconds}}; }
};
// Waits this many seconds of the engine's unscaled time.
struct WaitRealSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds}}; }
};
// Waits until the end of the current frame, after drawing.
struct WaitEndOfFrame {
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::EndOfFrame, 0.0}}; }
};
// Waits until the routine pass of the next frame.
struct WaitNextFrame {
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::NextFrame, 0.0}}; }
};

// Names one started routine; 0 is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
