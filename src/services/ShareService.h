#pragma once

#include <string>

#include "engine/EngineSystem.h"

namespace services {

// What to share: a file, with the texts a share sheet may attach to it.
struct ShareRequest {
    std::string body;      // message text; empty: none
    std::string filePath;  // the file offered to the chosen app
    std::string url;       // a link; empty: none
    std::string subject;   // empty: none
    std::string mimeType;  // as the caller names it, e.g. "image/jpg"
    bool showChooser = true;
    std::string chooserTitle;  // the app chooser's title, e.g. "Select sharing app"
    bool operator==(const ShareRequest&) const = default;
};

// Opens the system's share sheet for a file. The runner adds one to the engine's systems; the
// system's code finds it there. ShareFile returns at once: there is no result or callback.
class ShareService : public engine::EngineSystem {
public:
    virtual void ShareFile(const ShareRequest& request) = 0;
};

}  // namespace services
