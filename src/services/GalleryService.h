#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineSystem.h"

namespace engine {
class ImageTexture;
}

namespace services {

// A save that did not happen: the file it was for, why, and the steps the service was in when it
// failed, innermost last (the closest thing to a call trace this platform gives).
class GalleryError : public std::runtime_error {
public:
    GalleryError(std::string path, std::string reason, std::vector<std::string> trace);
    const std::string& Path() const { return _path; }
    const std::string& Reason() const { return _reason; }
    const std::vector<std::string>& Trace() const { return _trace; }

private:
    std::string _path;
    std::string _reason;
    std::vector<std::string> _trace;
};

// The photo gallery: stores image textures in named albums. The runner adds one to the engine's
// systems; the system's code finds it there.
class GalleryService : public engine::EngineSystem {
public:
    // Stores the texture in `album` under exactly `fileName`, replacing a file of that name, and
    // returns once it is stored. A name ending in ".jpg" or ".jpeg" is encoded as JPEG at quality
    // 100. Throws GalleryError (folder not writable, disk full, a name that is not a plain file
    // name, an unknown image type); a failed save leaves any older file of that name as it was.
    virtual void SaveImage(const engine::ImageTexture& texture, const std::string& album,
                           const std::string& fileName) = 0;
};

}  // namespace services
