#pragma once

#include <string>
#include <vector>

#include "engine/Log.h"
#include "services/DocumentService.h"

namespace services {

// The document service of the headless runners: nothing opens; every request is written to the
// log ("Open document: ...") and kept for tests and scenarios to look at. A file that is not
// there is reported as the desktop one reports it.
class RecordingDocumentService : public DocumentService {
public:
    struct Request {
        std::string filePath;
        std::string mimeType;
        bool operator==(const Request&) const = default;
    };

    explicit RecordingDocumentService(engine::Log& log) : _log(log) {}

    void OpenDocument(const std::string& filePath, const std::string& mimeType) override;
    const std::vector<Request>& Requests() const { return _requests; }

private:
    engine::Log& _log;
    std::vector<Request> _requests;
};

// The sentence for a shipped document that is missing, or empty when `filePath` is a file.
std::string MissingDocument(const std::string& filePath);

}  // namespace services
