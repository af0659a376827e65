#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace services {

// Asks the desktop portal (org.freedesktop.portal.OpenURI.OpenFile over the session bus, the file
// handed over as an open descriptor) to open `filePath` in the desktop's application for it;
// with `ask` the portal lets the user choose the application. Returns at once: `done` is called
// from the GLib main context (which the caller runs) with true once the portal took the file, or
// with false and the reason (no session bus, no portal answering, the file unreadable).
using PortalAnswer = std::function<void(bool opened, const std::string& reason)>;
void PortalOpenFile(const std::string& filePath, bool ask, PortalAnswer done);

// Runs what is waiting in the GLib main context (the portal's answers), at most a few steps, so
// that a busy context cannot stall a frame.
void RunMainContextSteps();

// Starts `app` with the file as its one argument (GIO's launcher, never a shell). False, with
// `error` set to the application and the reason, when it cannot be started.
bool LaunchWithFile(GAppInfo* app, const std::string& filePath, std::string& error);

}  // namespace services
