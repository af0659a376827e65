#pragma once

// The coroutine support types the routines use. Standard libraries that predate C++20's
// <coroutine> (libc++ before 14, which the browser build's toolchain ships) hold the same types in
// <experimental/coroutine>, and the compiler then looks for them there.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
