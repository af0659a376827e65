#pragma once

#include "main/desktop/DesktopApp.h"
#include "main/runner/RunnerOptions.h"

// `morvanta` without --headless: the app in a window where a display is reachable; on a machine
// without one (no DISPLAY or WAYLAND_DISPLAY), the short scripted tour drawn offscreen, which
// prints where its screenshots went. Returns the process's exit code.
int RunDesktop(const RunnerOptions& options, const MakeTracking& makeTracking);

// The tour on its own: the shipped tour scenario run offscreen on a first launch in temporary
// folders, its screenshots written to --out DIR (default $XDG_STATE_HOME/morvanta/tour) and their
// paths printed, one a line.
int RunTour(const RunnerOptions& options, const MakeTracking& makeTracking);
