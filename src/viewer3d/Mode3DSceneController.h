#pragma once

#include <array>
#include <string>

#include "app/ModeSceneControllerBase.h"
#include "engine/Ref.h"
#include "engine/audio/AudioPlayer.h"
#include "models/SpinosaurusComponent.h"
#include "models/TRexComponent.h"
#include "screenshot/CaptureScreenshotController.h"
#include "viewer3d/FactsViewController.h"
#include "viewer3d/Page3dViewController.h"

namespace engine {
class Camera;
}

// The 3D scene's controller: shows the dinosaur chosen in the main menu (the Tyrannosaurus for
// Menu::ModelOne, the Spinosaurus for any other choice), binds the landscape Growl / Run / Walk
// buttons to its model component, fills the facts carousel with its facts, wires the back and
// screenshot buttons, turns the model while one finger drags across the screen, and sets the
// loudness of the model's audio player from the main camera's field of view.
//
//   OnCreate (the base)  records the scene, then runs Init once, in the order written there.
//   OnFrame              every frame after Init: the touch turn, then the loudness.
class Mode3DSceneController : public ModeSceneControllerBase {
public:
    static constexpr size_t FACT_COUNT = 13;

    // [SECTION] editor values
    engine::Ref<Page3dViewController> _page3dView;
    engine::Ref<FactsViewController> _factsView;
    engine::Ref<TRexComponent> _menuItemOne;         // its object is the model shown and turned
    engine::Ref<SpinosaurusComponent> _menuItemTwo;  // likewise for the Spinosaurus
    engine::Ref<CaptureScreenshotController> _captureScreenshotController;
    float _sensitivity = 2.0f;  // degrees per pixel of horizontal drag per second of frame time

    // [SECTION] the model-button contract
    // Binds (component, OnAnimationWalk / OnAnimationGrowl / OnAnimationRun) to the landscape
    // Walk, Growl and Run buttons, in that order, beside their other listeners. A null component,
    // or one of neither species, binds nothing.
    void AddComponentOnSubscribe(TrackerComponentBase* componentBase) override;
    // Removes exactly those three pairs; other listeners stay. Null does nothing.
    void RemoveComponentFromSubscribe(TrackerComponentBase* componentBase) override;
    void OnActiveAnimButtons() override;
    void OnDeactiveAnimButtons() override;

    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] reading (tests, the tree dump)
    const std::array<std::string, FACT_COUNT>& TRexFacts() const { return _tRexFacts; }
    const std::array<std::string, FACT_COUNT>& SpinosaurusFacts() const {
        return _spinosaurusFacts;
    }
    engine::AudioPlayer* AudioSource() const { return _audioSrc.Get(); }

protected:
    // 1. landscape left; 2. the back button's listener; 3. the screenshot button's listener;
    // 4. the animation buttons made unusable; 5. both models unbound; 6. the choice; 7. the
    // chosen model bound and the buttons made usable; 8. its facts into the carousel; 9. its
    // audio player looked up (active objects only, before step 10 shows the model); 10. the
    // chosen model shown and the other hidden.
    void Init() override;

private:
    // The back button's listener: the main menu, loaded asynchronously.
    void OnBackAction();
    // Step 3 of Init: the screenshot capture's CaptureScreenshot becomes a listener of the
    // page's screenshot button.
    void WireScreenshotButton();
    // The first main camera on an active object, or null.
    engine::Camera* MainCamera() const;

    // Adds (add = true) or removes the three bindings of one model component.
    template <class T>
    void Bind(T& component, bool add);

    std::array<std::string, FACT_COUNT> _tRexFacts{
        "\u2018Tyrannosaurus\u2019 comes from the Greek words meaning \u2018tyrant lizard\u2019",
        "Tyrannosaurus rex measured up to 13m (42ft) in length, 4m (13ft) at the hip and could "
        "weigh up to 7 tons",
        "The skull of a Tyrannosaurus rex alone measured up to 1.5m (5ft) long",
        "The Arms of Tyrannosaurus Rex Weren't as Tiny as You Thought",
        "Tyrannosaurus Rex had very bad breath",
        "Female Tyrannosaurus Rex were bigger than the males",
        "The average tyrannosaurus rex lived about 30 years",
        "Tyrannosaurus Rex was both a hunter and a scavenger",
        "T. Rex hatchlings may have been covered in feathers",
        "Tyrannosaurus Rex liked to prey on triceratops",
        "Tyrannosaurus Rex had an incredibly powerful bite",
        "Tyrannosaurus Rex was originally known as manospondylus",
        "Tyrannosaurus Rex wasn't the biggest meat-eating dinosaur",
    };
    std::array<std::string, FACT_COUNT> _spinosaurusFacts{
        "The name Spinosaurus means \u2018spine lizard\u2019",
        "Studies estimate that Spinosaurus was around 15 metres (49 feet) in length and weighed "
        "anywhere between 7 to 20 tons",
        "The Spinosaurus featured distinctive spines which grew over 1.5 metres (5 feet) long",
        "Spinosaurus is the world's first identified swimming dinosaur",
        "The sail was supported by neural spines",
        "Its skull was unusually long and narrow",
        "Spinosaurus may have tangled with the giant crocodile sarcosuchus",
        "The first spinosaurus fossil discovered was destroyed in world war II",
        "There were other sail-backed dinosaur",
        "Spinosaurus may have been an occasional quadruped",
        "Its closest relatives were suchomimus and Irritator",
        "Spinosaurus' snout was studded with various kinds of teeth",
        "Spinosaurus was bigger than T. Rex",
    };
    engine::Ref<engine::AudioPlayer> _audioSrc;  // found in Init; may stay empty
};
