#pragma once

#include "app/BaseSceneController.h"

class TrackerComponentBase;

// Base of the two viewing-mode controllers (AR and 3D): the contract through which a dinosaur's
// model component is connected to, and disconnected from, the scene's Growl / Run / Walk buttons,
// and through which those buttons are made usable or unusable. The AR tracking driver rebuilds the
// connections through it every frame; the 3D scene calls it once on itself.
class ModeSceneControllerBase : public BaseSceneController {
public:
    // Connects the component's Walk, Growl and Run requests to the Walk, Growl and Run buttons;
    // the species is told by the component's concrete type. A null component binds nothing.
    virtual void AddComponentOnSubscribe(TrackerComponentBase* componentBase) = 0;
    // Disconnects the buttons from that component's requests. May be called with null and must
    // then leave the buttons in a consistent state.
    virtual void RemoveComponentFromSubscribe(TrackerComponentBase* componentBase) = 0;
    // Makes the animation buttons usable: sets the interactable flag of the UI group of each of
    // the scene's button sets.
    virtual void OnActiveAnimButtons() = 0;
    // Makes them unusable while they stay visible: clears that flag.
    virtual void OnDeactiveAnimButtons() = 0;

protected:
    ModeSceneControllerBase() = default;
};
