#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"

// The AR scene's help overlay: a full-screen panel with one start button that closes it. Opening
// it stores the tutorial-seen flag; while it is open the screen is held in portrait. It sits on
// the panel itself, whose UI group and rectangle it takes on creation.
class TutorialControll : public engine::Component {
public:
    // Answers "SetActive" by name, as a control bound to it in the editor calls it.
    TutorialControll();

    // [SECTION] editor values
    engine::Ref<engine::Button> _startBTN;

    void OnCreate() override;
    void Inspect(nlohmann::json& properties) const override;

    // True while the panel's opacity is above 0.5.
    bool IsActive();
    // Opens the overlay and stores the tutorial-seen flag.
    void SetActive();

private:
    void ShowTutorial();
    void HideTutorial();
    void AddListeners();
    void RemoveListeners();

    engine::Ref<engine::UiGroup> _thisCnvGroup;
    engine::Ref<engine::RectTransform> _thisRectTransform;
};
