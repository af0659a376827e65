#pragma once

#include <string>

#include "engine/EngineSystem.h"

namespace services {

// A document the app ships, for the user to read or print (the printable cards): the desktop
// opens it in its viewer, the browser downloads it. The runner adds one to the engine's systems;
// the system's code finds it there. OpenDocument returns at once; what happened goes to the log.
class DocumentService : public engine::EngineSystem {
public:
    // `filePath`: the shipped file; `mimeType`: its type, e.g. "application/pdf".
    virtual void OpenDocument(const std::string& filePath, const std::string& mimeType) = 0;
};

}  // namespace services
