#pragma once

#include "main/CameraChoice.h"
#include "main/desktop/DesktopApp.h"
#include "main/runner/RunnerOptions.h"

// `morvanta` without --headless: the app in a window where a display is reachable; on a machine
// without one (no DISPLAY or WAYLAND_DISPLAY), the short scripted tour drawn offscreen, which
// prints where its screenshots went. The window's app tracks on the camera's own thread unless
// --tracking frames says otherwise; the tour, a scenario, tracks frame by frame. Returns the
// process's exit code.
int RunDesktop(const RunnerOptions& options, const CameraChoice& camera);

// The tour on its own: the shipped tour scenario run offscreen on a first launch in temporary
// folders, its screenshots written to --out DIR (default $XDG_STATE_HOME/morvanta/tour) and their
// paths printed, one a line.
int RunTour(const RunnerOptions& options, const MakeTracking& makeTracking);
