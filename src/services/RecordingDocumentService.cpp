/*
 * Records requests to open a document and logs each one, opening nothing. The file check behind
 * the log line is a free function, which DesktopDocumentService also calls to turn down a missing
 * file.
 */
#include "services/RecordingDocumentService.h"

#include <filesystem>
#include <system_error>

namespace services {

std::string MissingDocument(const std::string& filePath) {
    std::error_code ec;
    if (!filePath.empty() && std::filesystem::is_regular_file(filePath, ec)) {
        return {};
    }
    return "the document " + (filePath.empty() ? std::string("(no path)") : filePath) +
           " is not there; install the app again, or set MORVANTA_ASSETS_DIR to its assets folder";
}

void RecordingDocumentService::OpenDocument(const std::string& filePath,
                                            const std::string& mimeType) {
    // Kept before the check, so a request for a missing file is recorded too.
    _requests.push_back({filePath, mimeType});
    const std::string missing = MissingDocument(filePath);
    if (!missing.empty()) {
        _log.Error("Open document: " + missing);
        return;
    }
    _log.Info("Open document: " + filePath + " (" + mimeType + ")");
}

}  // namespace services
