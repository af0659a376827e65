#pragma once

#include <memory>
#include <string>

#include "services/DocumentService.h"

namespace engine {
class Log;
}

namespace services {

// The document service of the Linux desktop: a document opens in the desktop's viewer for its
// type. It first asks the desktop portal (OpenURI.OpenFile, without asking which application);
// when no portal answers, GIO's default application for the type is started with the file as its
// one argument (never through a shell). When neither can open it, the log says where the file is,
// so that it can be opened by hand.
//
// OpenDocument returns at once; the portal's answer arrives through the GLib main context, which
// PreUpdate runs once a frame without blocking.
class DesktopDocumentService : public DocumentService {
public:
    explicit DesktopDocumentService(engine::Log& log);
    ~DesktopDocumentService() override;

    void OpenDocument(const std::string& filePath, const std::string& mimeType) override;
    void PreUpdate(engine::Engine& engine) override;

    // Starts the desktop's default application for `mimeType` with the file. False, with `error`
    // set (which application, or that none is registered, and why), when it cannot.
    static bool OpenWithDefaultApp(const std::string& filePath, const std::string& mimeType,
                                   std::string& error);

    // What calls still under way hold of the service: its log, cleared when it goes.
    struct Alive;

private:
    void PortalFailed(const std::string& filePath, const std::string& mimeType,
                      const std::string& reason);

    engine::Log& _log;
    std::shared_ptr<Alive> _alive;
};

}  // namespace services
