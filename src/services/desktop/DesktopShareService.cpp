#include "services/desktop/DesktopShareService.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <set>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "services/desktop/DesktopOpen.h"

namespace services {

namespace {

// The sheet's look: the app's palette (sand panel, near-black text, warm orange buttons).
constexpr engine::Color SHEET_BACKDROP{0.0f, 0.0f, 0.0f, 0.45f};
constexpr engine::Color SHEET_PANEL{0.99f, 0.97f, 0.91f, 1.0f};
constexpr engine::Color SHEET_INK{0.11f, 0.11f, 0.10f, 1.0f};
constexpr engine::Color SHEET_APP{0.95f, 0.55f, 0.18f, 1.0f};
constexpr engine::Color SHEET_CANCEL{0.84f, 0.76f, 0.60f, 1.0f};
constexpr float ROW = 56.0f;  // button height, dp (touch targets of at least 48)
constexpr float GAP = 8.0f;
constexpr float MARGIN = 16.0f;
constexpr float TITLE = 56.0f;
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
    const bool launched = LaunchWithFile(G_APP_INFO(info), filePath, error);
    g_object_unref(info);
    return launched;
}

// [SECTION] the fallback sheet

namespace {

engine::SceneObject& Rect(engine::SceneObject& parent, std::string name, engine::Vector2 anchorMin,
                          engine::Vector2 anchorMax, engine::Vector4 margins) {
    engine::SceneObject& child = parent.CreateChild(std::move(name));
    child.AddComponent<engine::RectTransform>().SetStretched(anchorMin, anchorMax, margins);
    return child;
}

engine::TextLabel& Label(engine::SceneObject& object, std::string text, float size, bool bold) {
    auto& label = object.AddComponent<engine::TextLabel>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetColor(SHEET_INK);
    label.SetBold(bold);
    return label;
}

engine::Button& SheetButton(engine::SceneObject& panel, std::string name, std::string text,
                            engine::Color fill, float bottom) {
    engine::SceneObject& object =
        Rect(panel, name, {0.0f, 0.0f}, {1.0f, 0.0f}, {MARGIN, bottom, MARGIN, -(bottom + ROW)});
    auto& image = object.AddComponent<engine::ImageWidget>();
    image.SetColor(fill);
    image.SetCornerRadius(ROW * 0.5f);
    auto& button = object.AddComponent<engine::Button>();
    Label(Rect(object, name + "Label", {0, 0}, {1, 1}, {MARGIN, 4.0f, MARGIN, 4.0f}),
          std::move(text), 20.0f, true);
    return button;
}

}  // namespace

void DesktopShareService::ShowChooserSheet(const ShareRequest& request) {
    CloseChooserSheet();
    std::vector<AppChoice> apps = AppsFor(request.mimeType);
    if (apps.size() > MAX_APPS) {
        apps.resize(MAX_APPS);
    }

    engine::SceneObject& canvas = _engine.CreateObject("ShareSheetCanvas");
    canvas.AddComponent<engine::RectTransform>().SetStretched({0, 0}, {1, 1});
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<engine::UiGroup>();
    std::weak_ptr<Portal> portal = _portal;
    // The backdrop takes the taps around the sheet; a tap there cancels, as on a phone.
    auto& backdrop = Rect(canvas, "ShareSheetBackdrop", {0, 0}, {1, 1}, {0, 0, 0, 0});
    backdrop.AddComponent<engine::ImageWidget>().SetColor(SHEET_BACKDROP);
    backdrop.AddComponent<engine::Button>().OnClick().AddListener(engine::Action::Callable(
        [portal] {
            if (auto p = portal.lock(); p && p->owner) {
                p->owner->CloseChooserSheet();
            }
        },
        "close the share sheet"));

    size_t rows = apps.empty() ? 1 : apps.size();
    float height = MARGIN + TITLE + rows * (ROW + GAP) + GAP + ROW + MARGIN;
    engine::SceneObject& panel = Rect(canvas, "ShareSheetPanel", {0.0f, 0.0f}, {1.0f, 0.0f},
                                      {8.0f, 8.0f, 8.0f, -(8.0f + height)});
    auto& panelImage = panel.AddComponent<engine::ImageWidget>();
    panelImage.SetColor(SHEET_PANEL);
    panelImage.SetCornerRadius(20.0f);
    auto& panelButton = panel.AddComponent<engine::Button>();  // taps on the panel stay there
    panelButton.SetInteractable(false);
    Label(Rect(panel, "ShareSheetTitle", {0.0f, 1.0f}, {1.0f, 1.0f},
               {MARGIN, -(MARGIN + TITLE), MARGIN, MARGIN}),
          request.chooserTitle, 24.0f, true);

    float bottom = MARGIN;
    SheetButton(panel, "ShareSheetCancelButton", "Cancel", SHEET_CANCEL, bottom)
        .OnClick()
        .AddListener(engine::Action::Callable(
            [portal] {
                if (auto p = portal.lock(); p && p->owner) {
                    p->owner->CloseChooserSheet();
                }
            },
            "cancel the share sheet"));
    bottom += ROW + GAP * 2.0f;
    if (apps.empty()) {
        Label(Rect(panel, "ShareSheetNoApps", {0.0f, 0.0f}, {1.0f, 0.0f},
                   {MARGIN, bottom, MARGIN, -(bottom + ROW)}),
              "No app here can open this picture.", 18.0f, false);
    }
    // The first app at the top, under the title.
    for (size_t i = apps.size(); i-- > 0;) {
        std::string id = apps[i].id;
        std::string path = request.filePath;
        SheetButton(panel, "ShareSheetApp_" + id, apps[i].name, SHEET_APP, bottom)
            .OnClick()
            .AddListener(engine::Action::Callable(
                [portal, id, path] {
                    if (auto p = portal.lock(); p && p->owner) {
                        p->owner->Chosen(id, path);
                    }
                },
                "share with " + id));
        bottom += ROW + GAP;
    }
    _sheet = &canvas;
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
