#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

// Keeps the tutorial-seen flag in the preferences store.
class PlayerPrefsController : public engine::Component {
public:
    // The controller in charge; a later one takes over once this one's object is destroyed.
    static inline engine::Ref<PlayerPrefsController> instance;

    void OnCreate() override;

    void SetTutorial();
    bool WasTutorialActivated();
    void ClearData();

private:
    static constexpr const char* TUTORIAL = "TUTORIAL";
};
