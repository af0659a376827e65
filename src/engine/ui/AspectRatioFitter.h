#pragma once

#include "engine/Component.h"

namespace engine {

enum class AspectMode {
    None,                 // the rectangle stays as anchored
    WidthControlsHeight,  // keeps the anchored width, height = width / ratio
    HeightControlsWidth,  // keeps the anchored height, width = height * ratio
    FitInParent,          // the largest rectangle of that shape inside the parent
    EnvelopeParent,       // the smallest rectangle of that shape that covers the parent
};

const char* AspectModeName(AspectMode mode);

// Gives the rectangle transform on its object a fixed shape, width / height = AspectRatio(), in
// the layout pass. The pivot keeps its anchored place (WidthControlsHeight, HeightControlsWidth)
// or lies on the parent's point at the pivot's fractions (FitInParent, EnvelopeParent). A ratio
// that is not a positive number leaves the rectangle as anchored.
class AspectRatioFitter : public Component {
public:
    void OnCreate() override { Changed(); }
    void OnDestroyed() override { Changed(); }
    void Inspect(nlohmann::json& properties) const override;

    AspectMode Mode() const { return _mode; }
    void SetMode(AspectMode mode);
    float AspectRatio() const { return _aspectRatio; }
    void SetAspectRatio(float ratio);

private:
    void Changed();

    AspectMode _mode = AspectMode::None;
    float _aspectRatio = 1.0f;
};

}  // namespace engine
