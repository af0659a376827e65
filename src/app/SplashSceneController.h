#pragma once

#include "app/BaseSceneController.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/TextLabel.h"

// The splash: shows the version and a turning spinner, then moves on to the privacy policy.
class SplashSceneController : public BaseSceneController {
public:
    SplashSceneController() { _loadingDelay = 5.0f; }

    void OnFrame() override;

    // [SECTION] editor values
    float _loadingDelay;
    engine::Ref<engine::ImageWidget> _mUISpinner;
    engine::Ref<engine::TextLabel> _versionLabelText;

    static constexpr const char* VERSION_LABEL = "version ";

protected:
    void Init() override;

private:
    engine::Routine LoadNextSceneAfter(float seconds);
};
