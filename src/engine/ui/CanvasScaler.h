#pragma once

#include "engine/Component.h"

namespace engine {

// On the root of a UI tree: editor pixels are density-independent pixels (dp), turned into screen
// pixels by the screen's density (dpi / 160), so layouts keep their size in real units across
// phones.
class CanvasScaler : public Component {
public:
    float ScaleFactor() const;
    // 0 = follow the screen's density.
    void SetFixedScale(float scale) { _fixedScale = scale; }

private:
    float _fixedScale = 0.0f;
};

}  // namespace engine
