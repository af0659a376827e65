#include "main/desktop/DesktopRunner.h"

#include <cstdio>

#include "main/desktop/DesktopApp.h"

int RunDesktop(const RunnerOptions& options, const MakeTracking& makeTracking) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "morvanta: no display here (DISPLAY and WAYLAND_DISPLAY are unset): use "
                     "--headless --script FILE to run the app offscreen\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<DesktopApp> app = DesktopApp::Create(options, makeTracking, error);
    if (!app) {
        std::fprintf(stderr, "morvanta: cannot open the app's window: %s\n", error.c_str());
        return 1;
    }
    return app->Run();
}
