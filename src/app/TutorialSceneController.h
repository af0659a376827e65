#pragma once

#include <vector>

#include "app/BaseSceneController.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"

// The paged tutorial for first-time users: an opening page, then three instruction pages, one at
// a time, with Next, three dot buttons that jump to a page and mark the current one, and Skip.
// Leaving (Skip, or Next on the last page) loads the AR scene.
class TutorialSceneController : public BaseSceneController {
public:
    TutorialSceneController() { _loadingDelay = 0.5f; }

    void OnStart() override;
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] editor values
    // The pages: the opening page (0) and the three instruction pages (1 to 3).
    std::vector<engine::Ref<engine::RectTransform>> AllInOne;
    engine::Ref<engine::Button> _skipBTN;
    engine::Ref<engine::Button> _firstBTN;
    engine::Ref<engine::Button> _secondsBTN;
    engine::Ref<engine::Button> _thirdBTN;
    engine::Ref<engine::Button> _nextBTN;
    engine::Ref<engine::RectTransform> _contentBTN;  // the bar that holds the buttons
    float _loadingDelay;                             // seconds before the first automatic step
    engine::Ref<engine::UiGroup> _wholePanel;        // made inert when the scene is left

    // [SECTION] state
    int indexer = 0;  // the current page; not stored with the scene

    // [SECTION] editor values: dot colours
    engine::Color presetNotActive;
    engine::Color presetActive;

private:
    void Next();
    void First();
    void Second();
    void Third();
    void Skip();
    void Move();
    // Each dot's colour goes to the image widget on the dot button's own object.
    void SetDotColors(const engine::Color& first, const engine::Color& second,
                      const engine::Color& third);
    engine::Routine Wait(float seconds);
    engine::Routine LoadNextSceneAfter();
};
