/*
 * Builds the what() text in the base class first, before the members move path and reason away.
 */
#include "services/GalleryService.h"

namespace services {

GalleryError::GalleryError(std::string path, std::string reason, std::vector<std::string> trace)
    : std::runtime_error("Cannot save " + path + ": " + reason),
      _path(std::move(path)),
      _reason(std::move(reason)),
      _trace(std::move(trace)) {}

}  // namespace services
