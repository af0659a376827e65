#include "services/desktop/DesktopShareService.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "services/ServiceSheet.h"

namespace services {

// [SECTION] the portal call

namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* PORTAL_INTERFACE = "org.freedesktop.portal.OpenURI";
constexpr int PORTAL_TIMEOUT_MS = 3000;
constexpr int MAX_MAIN_CONTEXT_STEPS = 64;  // per frame, so a busy context cannot stall a frame

constexpr size_t MAX_APPS = 8;

std::string TakeError(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) {
        g_error_free(error);
    }
    return text;
}

}  // namespace

struct DesktopShareService::Portal {
    DesktopShareService* owner = nullptr;
};

namespace {

struct PendingShare {
    std::shared_ptr<DesktopShareService::Portal> portal;
    ShareRequest request;
};

}  // namespace

DesktopShareService::DesktopShareService(engine::Engine& engine)
    : _engine(engine), _portal(std::make_shared<Portal>()) {
    _portal->owner = this;
}

DesktopShareService::~DesktopShareService() {
    _portal->owner = nullptr;
}

void DesktopShareService::PreUpdate(engine::Engine& /*engine*/) {
    for (int i = 0; i < MAX_MAIN_CONTEXT_STEPS && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void DesktopShareService::ShareFile(const ShareRequest& request) {
    _engine.GetLog().Info("Share: asking the desktop portal to offer " + request.filePath);
    auto* pending = new PendingShare{_portal, request};
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<PendingShare*>(data);
            auto fail = [pending](const std::string& reason) {
                if (DesktopShareService* owner = pending->portal->owner) {
                    owner->PortalFailed(pending->request, reason);
                }
                delete pending;
            };
            GError* error = nullptr;
            GDBusConnection* bus = g_bus_get_finish(result, &error);
            if (!bus) {
                fail("no session bus: " + TakeError(error));
                return;
            }
            int fd = ::open(pending->request.filePath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                g_object_unref(bus);
                fail("cannot open " + pending->request.filePath + ": " + std::strerror(errno));
                return;
            }
            GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // owns the descriptor now
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "ask", g_variant_new_boolean(TRUE));
            g_dbus_connection_call_with_unix_fd_list(
                bus, PORTAL_NAME, PORTAL_PATH, PORTAL_INTERFACE, "OpenFile",
                g_variant_new("(sha{sv})", "", 0, &options), G_VARIANT_TYPE("(o)"),
                G_DBUS_CALL_FLAGS_NONE, PORTAL_TIMEOUT_MS, fds, nullptr,
                [](GObject* source, GAsyncResult* reply, gpointer data) {
                    auto* pending = static_cast<PendingShare*>(data);
                    GError* error = nullptr;
                    GVariant* answer = g_dbus_connection_call_with_unix_fd_list_finish(
                        G_DBUS_CONNECTION(source), nullptr, reply, &error);
                    DesktopShareService* owner = pending->portal->owner;
                    if (!answer) {
                        std::string reason =
                            "the desktop portal did not answer: " + TakeError(error);
                        if (owner) {
                            owner->PortalFailed(pending->request, reason);
                        }
                    } else {
                        g_variant_unref(answer);
                        if (owner) {
                            owner->_engine.GetLog().Info(
                                "Share: the desktop's app chooser offers " +
                                pending->request.filePath);
                        }
                    }
                    delete pending;
                },
                pending);
            g_object_unref(fds);
            g_object_unref(bus);
        },
        pending);
}

void DesktopShareService::PortalFailed(const ShareRequest& request, const std::string& reason) {
    _engine.GetLog().Info("Share: " + reason + "; showing the app's own chooser");
    ShowChooserSheet(request);
}

// [SECTION] applications

std::string DesktopShareService::DesktopMimeType(const std::string& mimeType) {
    return mimeType == "image/jpg" ? "image/jpeg" : mimeType;
}

std::vector<DesktopShareService::AppChoice> DesktopShareService::AppsFor(
    const std::string& mimeType) {
    std::vector<AppChoice> apps;
    std::set<std::string> seen;
    GList* all = g_app_info_get_all_for_type(DesktopMimeType(mimeType).c_str());
    for (GList* it = all; it; it = it->next) {
        auto* info = G_APP_INFO(it->data);
        const char* id = g_app_info_get_id(info);
        if (!id || !seen.insert(id).second) {
            continue;
        }
        const char* name = g_app_info_get_display_name(info);
        apps.push_back({id, name ? name : id});
    }
    g_list_free_full(all, g_object_unref);
    return apps;
}

bool DesktopShareService::Launch(const std::string& appId, const std::string& filePath,
                                 std::string& error) {
    GDesktopAppInfo* info = g_desktop_app_info_new(appId.c_str());
    if (!info) {
        error = "no application " + appId + " is installed";
        return false;
    }
    GFile* file = g_file_new_for_path(filePath.c_str());
    GList* files = g_list_append(nullptr, file);
    GAppLaunchContext* context = g_app_launch_context_new();
    GError* launchError = nullptr;
    bool launched = g_app_info_launch(G_APP_INFO(info), files, context, &launchError);
    if (!launched) {
        error = "cannot start " + appId + ": " + TakeError(launchError);
    }
    g_object_unref(context);
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(info);
    return launched;
}

// [SECTION] the fallback sheet

void DesktopShareService::ShowChooserSheet(const ShareRequest& request) {
    CloseChooserSheet();
    std::vector<AppChoice> apps = AppsFor(request.mimeType);
    if (apps.size() > MAX_APPS) {
        apps.resize(MAX_APPS);
    }
    std::weak_ptr<Portal> portal = _portal;
    SheetContent content;
    content.prefix = "ShareSheet";
    content.title = request.chooserTitle;
    if (apps.empty()) {
        content.message = "No app here can open this picture.";
    }
    for (const AppChoice& app : apps) {
        std::string id = app.id;
        std::string path = request.filePath;
        content.choices.push_back({"ShareSheetApp_" + id, app.name, [portal, id, path] {
                                       if (auto p = portal.lock(); p && p->owner) {
                                           p->owner->Chosen(id, path);
                                       }
                                   }});
    }
    _sheet = &ShowServiceSheet(_engine, content, [portal] {
        if (auto p = portal.lock(); p && p->owner) {
            p->owner->CloseChooserSheet();
        }
    });
    _engine.GetLog().Info("Share: \"" + request.chooserTitle + "\" lists " +
                          std::to_string(apps.size()) + " app(s) for " + request.filePath);
}

engine::SceneObject* DesktopShareService::ChooserSheet() const {
    engine::SceneObject* sheet = _sheet.Get();
    return sheet && !sheet->IsDestroyQueued() ? sheet : nullptr;
}

void DesktopShareService::CloseChooserSheet() {
    if (engine::SceneObject* sheet = ChooserSheet()) {
        _engine.Destroy(*sheet);
    }
    _sheet.Reset();
}

void DesktopShareService::Chosen(const std::string& appId, const std::string& filePath) {
    CloseChooserSheet();
    std::string error;
    if (Launch(appId, filePath, error)) {
        _engine.GetLog().Info("Share: started " + appId + " with " + filePath);
    } else {
        _engine.GetLog().Error("Share: " + error + " (the picture stays in " + filePath + ")");
    }
}

}  // namespace services
