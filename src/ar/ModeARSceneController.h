#pragma once

#include "app/ModeSceneControllerBase.h"
#include "ar/PageARViewController.h"
#include "ar/TutorialControll.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Screen.h"
#include "engine/ui/UiGroup.h"
#include "screenshot/CaptureScreenshotController.h"
#include "ui/ComponentButton.h"

// The AR scene's controller: binds the six animation buttons (Growl / Run / Walk of the portrait
// and of the landscape layout) to the dinosaurs the tracking driver hands over each frame,
// switches the layouts when the device turns, opens the help overlay on the first visit and holds
// the screen in portrait while it is open, and leaves for the menu.
//
// Creation (Init): screen on auto-rotation, orientation handler subscribed. Start: overlay opened
// if the tutorial-seen flag is not stored; back and tutorial buttons bound. Every frame: portrait
// forced while the overlay is open. Destruction: orientation handler unsubscribed.
class ModeARSceneController : public ModeSceneControllerBase {
public:
    // [SECTION] editor values
    engine::Ref<engine::UiGroup> _portraitContent;
    engine::Ref<engine::UiGroup> _landscapeContent;
    engine::Ref<PageARViewController> _pageARView;
    engine::Ref<TutorialControll> _tutorialPanel;
    ComponentButton _backToMenu;
    ComponentButton _screenshotBTN;
    ComponentButton _tutorialBTN;
    engine::Ref<CaptureScreenshotController> _captureScreenshotController;

    // [SECTION] lifecycle
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // [SECTION] viewing-mode contract
    void AddComponentOnSubscribe(TrackerComponentBase* componentBase) override;
    void RemoveComponentFromSubscribe(TrackerComponentBase* componentBase) override;
    void OnActiveAnimButtons() override;
    void OnDeactiveAnimButtons() override;

    // [SECTION] handlers
    // Sets the tracking driver's nextScene, then loads the menu 0.1 s later.
    void ButtonBackHandler();

protected:
    void Init() override;

private:
    engine::Routine waitAlittle();
    void OrientationChangeHandler(engine::DeviceOrientation orientation);
    static void CanvasGroupSetActive(engine::UiGroup& group, bool isActive);
};
