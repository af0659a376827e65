#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/UiGroup.h"

// The save notification of the screenshot preview: full opacity for DELAY_FREEZE seconds after
// ShowNotification, then a linear fade over HIDE_TIME seconds (scaled game time). It never takes
// input.
class PreviewScreenshotNotificationController : public engine::Component {
public:
    static constexpr float DELAY_FREEZE = 0.5f;
    static constexpr float HIDE_TIME = 0.5f;

    // On creation the notification is hidden and takes no input.
    void OnCreate() override;
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] editor values
    engine::Ref<engine::UiGroup> _notificationCanvasGroup;

    // Stops a fade under way and starts over at full opacity.
    void ShowNotification();

private:
    // The fade routine: full opacity, the hold, then one step of the fade per frame.
    engine::Routine StartHiding();

    engine::RoutineHandle _animation;
};
