/*
 * Shows the version and starts a routine that waits and then loads the next scene, while OnFrame
 * keeps the spinner turning.
 */
#include "app/SplashSceneController.h"

#include "engine/Engine.h"
#include "engine/Transform.h"

void SplashSceneController::Init() {
    _versionLabelText->SetText(VERSION_LABEL + GetEngine().GetApplication().Version());
    StartRoutine(LoadNextSceneAfter(_loadingDelay));
}

engine::Routine SplashSceneController::LoadNextSceneAfter(float seconds) {
    co_await engine::WaitSeconds{seconds};
    LoadNextSceneAsync(Scene::FamiliesPrivacyPolicy);
}

void SplashSceneController::OnFrame() {
    if (engine::ImageWidget* spinner = _mUISpinner.Get()) {
        // Scaling by frame time keeps the speed independent of frame rate: a 0.02 s frame turns by
        // -1.8, and -90 adds up over one second.
        spinner->GetTransform().Rotate({0.0f, 0.0f, 1.0f},
                                       -90.0f * GetEngine().GetTime().DeltaTime());
    }
}
