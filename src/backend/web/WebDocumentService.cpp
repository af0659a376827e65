#include "backend/web/WebDocumentService.h"

#include <filesystem>

#include "backend/web/WebDownload.h"
#include "engine/Log.h"

void WebDocumentService::OpenDocument(const std::string& filePath, const std::string& mimeType) {
    const std::string name = std::filesystem::path(filePath).filename().string();
    std::string error;
    if (name.empty() || !WebDownloadUrl(name, name, error)) {
        _log.Error("Document: cannot download " + (name.empty() ? filePath : name) + " (" +
                   mimeType + "): " + (error.empty() ? "no file name" : error));
        return;
    }
    _log.Info("Document: " + name + " downloaded from the site");
}
