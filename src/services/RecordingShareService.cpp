/*
 * Keeps a copy of each request, then logs its file, type and chooser; the other texts are only in
 * the copy.
 */
#include "services/RecordingShareService.h"

namespace services {

void RecordingShareService::ShareFile(const ShareRequest& request) {
    _requests.push_back(request);
    _log.Info(
        "Share request: file " + request.filePath + ", type " + request.mimeType +
        (request.showChooser ? ", chooser \"" + request.chooserTitle + "\"" : ", no chooser"));
}

}  // namespace services
