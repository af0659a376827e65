#pragma once

#include "services/DocumentService.h"

namespace engine {
class Log;
}

// The document service of a browser: a shipped document (the printable cards) is a download of the
// site's own copy of it, which the phone opens in its viewer or prints from. The site ships its
// documents beside the page under their file names.
class WebDocumentService : public services::DocumentService {
public:
    explicit WebDocumentService(engine::Log& log) : _log(log) {}

    void OpenDocument(const std::string& filePath, const std::string& mimeType) override;

private:
    engine::Log& _log;
};
