/*
 * Shares a file through the portal and falls back to a sheet inside the app. ShareFile sends the
 * request; if the answer is a failure, PortalFailed opens the sheet, whose choice buttons lead to
 * Chosen and from there to Launch. The callbacks reach the service through the Portal block, whose
 * owner is cleared on destruction, so late answers and taps do nothing. `_sheet` tracks the open
 * sheet, which is closed before a new one is shown or an application is started.
 */
#include "services/desktop/DesktopShareService.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <set>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "services/ServiceSheet.h"
#include "services/desktop/DesktopOpen.h"

namespace services {

namespace {

// Eight rows already make the sheet's panel 152 + 8 * 64 = 664 high.
constexpr size_t MAX_APPS = 8;

}  // namespace

struct DesktopShareService::Portal {
    DesktopShareService* owner = nullptr;
};

// [SECTION] the portal call

DesktopShareService::DesktopShareService(engine::Engine& engine)
    : _engine(engine), _portal(std::make_shared<Portal>()) {
    _portal->owner = this;
}

DesktopShareService::~DesktopShareService() {
    _portal->owner = nullptr;
}

void DesktopShareService::PreUpdate(engine::Engine& /*engine*/) {
    RunMainContextSteps();
}

void DesktopShareService::ShareFile(const ShareRequest& request) {
    _engine.GetLog().Info("Share: asking the desktop portal to offer " + request.filePath);
    // The request is copied into the callback, which needs it for the fallback after this call has
    // returned.
    PortalOpenFile(request.filePath, true,
                   [portal = _portal, request](bool opened, const std::string& reason) {
                       DesktopShareService* owner = portal->owner;
                       if (owner == nullptr) {
                           return;  // the service is gone (the app quit)
                       }
                       if (opened) {
                           owner->_engine.GetLog().Info("Share: the desktop's app chooser offers " +
                                                        request.filePath);
                       } else {
                           owner->PortalFailed(request, reason);
                       }
                   });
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
        // Without an id Launch could not find the application again, so such entries are skipped.
        // insert reports false for an id seen before, which keeps the first entry and GIO's order.
        if (!id || !seen.insert(id).second) {
            continue;
        }
        const char* name = g_app_info_get_display_name(info);
        apps.push_back({id, name ? name : id});
    }
    // Frees the list and the reference it holds on each entry; the strings were copied above.
    g_list_free_full(all, g_object_unref);
    return apps;
}

bool DesktopShareService::Launch(const std::string& appId, const std::string& filePath,
                                 std::string& error) {
    // The sheet kept just the id, so the application is looked up afresh and may have been removed
    // since.
    GDesktopAppInfo* info = g_desktop_app_info_new(appId.c_str());
    if (!info) {
        error = "no application " + appId + " is installed";
        return false;
    }
    const bool launched = LaunchWithFile(G_APP_INFO(info), filePath, error);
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
    // Weak, so that the sheet's callbacks do not keep the block alive; once the service is
    // destroyed they find either no block or no owner.
    std::weak_ptr<Portal> portal = _portal;
    SheetContent content;
    content.prefix = "ShareSheet";
    content.title = request.chooserTitle;
    if (apps.empty()) {
        content.message = "No app here can open this picture.";
    }
    for (const AppChoice& app : apps) {
        // Copies for the button, since a tap comes after `apps` and perhaps `request` are gone.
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
    // A sheet already queued for destruction counts as closed, so it is neither returned nor
    // destroyed a second time.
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
