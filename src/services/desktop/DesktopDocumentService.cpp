/*
 * Opens a document in two stages: the portal first, then the default application for its type.
 * OpenDocument checks the file and sends the portal request; the answer comes back when the GLib
 * main context is run, as PreUpdate does, so the fallback in PortalFailed starts from there too.
 * If nothing runs that context, neither outcome is reached.
 */
#include "services/desktop/DesktopDocumentService.h"

#include <gio/gio.h>

#include "engine/Log.h"
#include "services/RecordingDocumentService.h"
#include "services/desktop/DesktopOpen.h"

namespace services {

// Shared between the service and its pending callbacks, so a callback can still read `owner` after
// the service is destroyed. Null there means the answer is dropped.
struct DesktopDocumentService::Alive {
    DesktopDocumentService* owner = nullptr;
};

DesktopDocumentService::DesktopDocumentService(engine::Log& log)
    : _log(log), _alive(std::make_shared<Alive>()) {
    _alive->owner = this;
}

DesktopDocumentService::~DesktopDocumentService() {
    _alive->owner = nullptr;
}

void DesktopDocumentService::PreUpdate(engine::Engine& /*engine*/) {
    RunMainContextSteps();
}

void DesktopDocumentService::OpenDocument(const std::string& filePath,
                                          const std::string& mimeType) {
    const std::string missing = MissingDocument(filePath);
    if (!missing.empty()) {
        _log.Error("Open document: " + missing);
        return;
    }
    _log.Info("Open document: asking the desktop portal to open " + filePath);
    // The strings are captured by value because the answer arrives after this call has returned,
    // when the caller's strings may be gone.
    PortalOpenFile(filePath, false,
                   [alive = _alive, filePath, mimeType](bool opened, const std::string& reason) {
                       DesktopDocumentService* owner = alive->owner;
                       if (owner == nullptr) {
                           return;
                       }
                       if (opened) {
                           owner->_log.Info("Open document: the desktop opens " + filePath);
                       } else {
                           owner->PortalFailed(filePath, mimeType, reason);
                       }
                   });
}

void DesktopDocumentService::PortalFailed(const std::string& filePath, const std::string& mimeType,
                                          const std::string& reason) {
    _log.Info("Open document: " + reason + "; starting the default application for " + mimeType);
    std::string error;
    if (OpenWithDefaultApp(filePath, mimeType, error)) {
        _log.Info("Open document: opened " + filePath);
    } else {
        _log.Warning("Open document: " + error + "; open " + filePath + " by hand to print it");
    }
}

bool DesktopDocumentService::OpenWithDefaultApp(const std::string& filePath,
                                                const std::string& mimeType, std::string& error) {
    // FALSE also accepts applications that take just local paths, not URIs. The result is null
    // when the type has no default, otherwise a reference to release.
    GAppInfo* app = g_app_info_get_default_for_type(mimeType.c_str(), FALSE);
    if (app == nullptr) {
        error = "no application is registered for " + mimeType + " files";
        return false;
    }
    const bool launched = LaunchWithFile(app, filePath, error);
    g_object_unref(app);
    return launched;
}

}  // namespace services
