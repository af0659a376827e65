#pragma once

#include "main/desktop/DesktopApp.h"
#include "main/runner/RunnerOptions.h"

// `morvanta` without --headless: the app in a window where a display is reachable; on a machine
// without one (no DISPLAY or WAYLAND_DISPLAY), the short scripted tour drawn offscreen, which
// prints where its screenshots went. Returns the process's exit code.
int RunDesktop(const RunnerOptions& options, const MakeTracking& makeTracking);
