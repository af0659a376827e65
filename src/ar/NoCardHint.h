#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/UiGroup.h"
#include "tracking/scene/ImageTargetComponent.h"

// Shows a short hint ("Point the camera at a dinosaur card") while no card is in view and hides
// it while one is. It reads what the tracking driver showed this frame, so it is built after the
// driver. Sits on the hint's object, whose UI group it fades in and out; the hint never takes
// taps.
class NoCardHint : public engine::Component {
public:
    static constexpr const char* HINT_TEXT = "Point the camera at a dinosaur card";

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    bool IsShown() const { return _shown; }

private:
    engine::Ref<engine::UiGroup> _group;
    std::vector<engine::Ref<tracking::ImageTargetComponent>> _targets;  // the scene's, on start
    bool _shown = true;
};
