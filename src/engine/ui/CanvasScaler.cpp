/*
 * Picks the UI scale: a positive fixed scale wins, otherwise 320 dpi gives 2.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/Engine.h"

namespace engine {

float CanvasScaler::ScaleFactor() const {
    if (_fixedScale > 0.0f) {
        return _fixedScale;
    }
    return GetEngine().GetScreen().Dpi() / 160.0f;
}

}  // namespace engine
