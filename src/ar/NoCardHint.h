#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "tracking/scene/ImageTargetComponent.h"

// Shows a short hint ("Point the camera at a dinosaur card") while no card is in view and hides
// it while one is. It reads what the tracking driver showed this frame, so it is built after the
// driver. Sits on the hint's object, whose UI group it fades in and out; the hint never takes
// taps. While the camera gives no picture (refused, missing, busy, stopped: the driver's
// CameraProblem) the hint says that instead, in a taller box, so nobody waits for a card to show.
class NoCardHint : public engine::Component {
public:
    static constexpr const char* HINT_TEXT = "Point the camera at a dinosaur card";

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    bool IsShown() const { return _shown; }
    // The camera's problem shown now; empty while the hint is about cards.
    const std::string& Problem() const { return _problem; }

    // [SECTION] editor values
    engine::Ref<engine::TextLabel> _text;  // the hint's words
    float _problemHeight = 128.0f;         // the box's height while it tells a camera problem

private:
    engine::Ref<engine::UiGroup> _group;
    std::vector<engine::Ref<tracking::ImageTargetComponent>> _targets;  // the scene's, on start
    bool _shown = true;
    std::string _problem;
    float _height = 0.0f;  // the box's own height, for cards
};
