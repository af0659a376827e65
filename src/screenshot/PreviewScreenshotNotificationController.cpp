/*
 * Shows a notice at full opacity, holds it for DELAY_FREEZE, then fades it out evenly over
 * HIDE_TIME.
 */
#include "screenshot/PreviewScreenshotNotificationController.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/RoutineScheduler.h"

void PreviewScreenshotNotificationController::OnCreate() {
    _notificationCanvasGroup->SetOpacity(0.0f);
    // ShowNotification changes only the opacity, so the notice never takes input from here on,
    // even while visible.
    _notificationCanvasGroup->SetInteractable(false);
    _notificationCanvasGroup->SetBlocksInput(false);
}

void PreviewScreenshotNotificationController::Inspect(nlohmann::json& properties) const {
    // _animation is kept after the fade ends, so the scheduler is asked as well.
    properties["fading"] = _animation && GetEngine().GetRoutines().IsRunning(_animation);
}

void PreviewScreenshotNotificationController::ShowNotification() {
    // Without this, two routines would write the same opacity.
    if (_animation) {
        StopRoutine(_animation);
    }
    _animation = StartRoutine(StartHiding());
}

engine::Routine PreviewScreenshotNotificationController::StartHiding() {
    _notificationCanvasGroup->SetOpacity(1.0f);
    co_await engine::WaitSeconds{DELAY_FREEZE};
    float remaining = HIDE_TIME;
    while (true) {
        remaining -= GetEngine().GetTime().DeltaTime();
        // Half of HIDE_TIME left gives 0.5; an overshoot below zero is written as 0 before the
        // loop ends.
        _notificationCanvasGroup->SetOpacity(remaining > 0.0f ? remaining / HIDE_TIME : 0.0f);
        co_await engine::WaitNextFrame{};
        if (!(remaining > 0.0f)) {
            break;
        }
    }
}
