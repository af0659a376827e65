#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "services/ShareService.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace services {

// The share service of the Linux desktop. A share first asks the desktop portal
// (org.freedesktop.portal.OpenURI.OpenFile with "ask" set, over the session bus) to offer the file
// in the desktop's own app chooser. When no portal answers, an in-app sheet titled with the
// request's chooser title lists the applications registered for the file's type and launches the
// chosen one directly with the file as its one argument (GIO's launcher, never a shell).
//
// ShareFile returns at once; the portal's answer arrives through the GLib main context, which
// PreUpdate runs once a frame without blocking.
class DesktopShareService : public ShareService {
public:
    struct AppChoice {
        std::string id;    // the desktop file's id, "org.gnome.eog.desktop"
        std::string name;  // what the sheet shows, "Image Viewer"
    };

    explicit DesktopShareService(engine::Engine& engine);
    ~DesktopShareService() override;

    void ShareFile(const ShareRequest& request) override;
    void PreUpdate(engine::Engine& engine) override;

    // [SECTION] the fallback sheet
    // Shows the sheet for the request now, without asking the portal.
    void ShowChooserSheet(const ShareRequest& request);
    // The sheet's root object while it is open; null otherwise.
    engine::SceneObject* ChooserSheet() const;
    void CloseChooserSheet();

    // [SECTION] applications
    // The applications registered for a MIME type; "image/jpg" is looked up as "image/jpeg".
    static std::vector<AppChoice> AppsFor(const std::string& mimeType);
    // Launches the application with the file as its single argument. False, with `error` set
    // (the app and the reason), when it cannot be started.
    static bool Launch(const std::string& appId, const std::string& filePath, std::string& error);
    // The MIME type the desktop's registry knows for a caller's name of it.
    static std::string DesktopMimeType(const std::string& mimeType);

    // What calls still under way hold of the service: its address, cleared when it goes.
    struct Portal;

private:
    void PortalFailed(const ShareRequest& request, const std::string& reason);
    void Chosen(const std::string& appId, const std::string& filePath);

    engine::Engine& _engine;
    std::shared_ptr<Portal> _portal;
    engine::Ref<engine::SceneObject> _sheet;
};

}  // namespace services
