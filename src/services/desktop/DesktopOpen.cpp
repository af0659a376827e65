/*
 * Hands files to other applications, either through the desktop portal or by launching one with
 * GIO. PortalOpenFile chains two asynchronous calls, first for the session bus and then to the
 * portal, and passes one heap-allocated PendingOpen from step to step. These steps advance only
 * while the default main context is iterated, which is what RunMainContextSteps does.
 * LaunchWithFile works without that context and reports failure through its return value and
 * `error`.
 */
#include "services/desktop/DesktopOpen.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace services {

namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* PORTAL_INTERFACE = "org.freedesktop.portal.OpenURI";
constexpr int PORTAL_TIMEOUT_MS = 3000;
constexpr int MAX_MAIN_CONTEXT_STEPS = 64;

// Takes ownership: the GError is freed here, after its message has been copied. Null is accepted.
std::string TakeError(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) {
        g_error_free(error);
    }
    return text;
}

// Deleted once, right after `done` has been called, whichever path the request ends on.
struct PendingOpen {
    std::string filePath;
    bool ask = false;
    PortalAnswer done;
};

}  // namespace

void RunMainContextSteps() {
    // A non-blocking iteration returns false when nothing was dispatched, so the loop ends early
    // on an idle context and after 64 rounds on a busy one.
    for (int i = 0; i < MAX_MAIN_CONTEXT_STEPS && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

bool LaunchWithFile(GAppInfo* app, const std::string& filePath, std::string& error) {
    GFile* file = g_file_new_for_path(filePath.c_str());
    // The list holds the bare pointer without a reference of its own, so the nodes and the file
    // are released separately below.
    GList* files = g_list_append(nullptr, file);
    GAppLaunchContext* context = g_app_launch_context_new();
    GError* launchError = nullptr;
    const bool launched = g_app_info_launch(app, files, context, &launchError);
    if (!launched) {
        const char* name =
            g_app_info_get_id(app) ? g_app_info_get_id(app) : g_app_info_get_display_name(app);
        error = "cannot start " + std::string(name ? name : "the application") + ": " +
                TakeError(launchError);
    }
    g_object_unref(context);
    g_list_free(files);
    g_object_unref(file);
    return launched;
}

void PortalOpenFile(const std::string& filePath, bool ask, PortalAnswer done) {
    auto* pending = new PendingOpen{filePath, ask, std::move(done)};
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<PendingOpen*>(data);
            // Frees `pending`, so the code that calls it has to return at once and not touch it
            // again.
            auto fail = [pending](const std::string& reason) {
                pending->done(false, reason);
                delete pending;
            };
            GError* error = nullptr;
            GDBusConnection* bus = g_bus_get_finish(result, &error);
            if (!bus) {
                fail("no session bus: " + TakeError(error));
                return;
            }
            int fd = ::open(pending->filePath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                g_object_unref(bus);
                fail("cannot open " + pending->filePath + ": " + std::strerror(errno));
                return;
            }
            GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // owns the descriptor now
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "ask", g_variant_new_boolean(pending->ask));
            // The 0 is the handle's index in `fds`, not the descriptor itself. Building the tuple
            // also consumes `options`, so the builder needs no clearing.
            g_dbus_connection_call_with_unix_fd_list(
                bus, PORTAL_NAME, PORTAL_PATH, PORTAL_INTERFACE, "OpenFile",
                g_variant_new("(sha{sv})", "", 0, &options), G_VARIANT_TYPE("(o)"),
                G_DBUS_CALL_FLAGS_NONE, PORTAL_TIMEOUT_MS, fds, nullptr,
                [](GObject* source, GAsyncResult* reply, gpointer data) {
                    auto* pending = static_cast<PendingOpen*>(data);
                    GError* error = nullptr;
                    GVariant* answer = g_dbus_connection_call_with_unix_fd_list_finish(
                        G_DBUS_CONNECTION(source), nullptr, reply, &error);
                    if (!answer) {
                        pending->done(false,
                                      "the desktop portal did not answer: " + TakeError(error));
                    } else {
                        // The reply's content is not used: its arrival shows that the portal took
                        // the request, not that the user has picked an application.
                        g_variant_unref(answer);
                        pending->done(true, {});
                    }
                    delete pending;
                },
                pending);
            // The call under way holds its own references to both.
            g_object_unref(fds);
            g_object_unref(bus);
        },
        pending);
}

}  // namespace services
