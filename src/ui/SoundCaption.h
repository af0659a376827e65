#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "tracking/scene/ImageTargetComponent.h"

// Sound you can see: when a dinosaur growls, bites or stomps, a short comic word pops up by its
// head or its feet ("ROAR!", "CHOMP!", "stomp") for SHOW_SECONDS, for children who cannot hear it
// and phones on mute. It sits on the object with the model's animation controller and answers the
// same animation events as the sound components there (each cue names one), so the word comes
// with the sound.
//
// While a word shows, every frame it is placed by the head (above it) or the feet (below them)
// as the camera sees them now, so it follows the dinosaur; it pops in, fades out over its last
// FADE_SECONDS, never covers the rectangles in `_keepClear` (the button rows; it moves out of
// them, up or down, and stays on the screen) and hides while the dinosaur is not shown (its card
// out of view). It is not part of the scene's controls, so photos keep it.
class SoundCaption : public engine::Component {
public:
    static constexpr float SHOW_SECONDS = 1.0f;
    static constexpr float FADE_SECONDS = 0.35f;
    static constexpr float POP_SECONDS = 0.12f;
    // Screen gap, in editor pixels, between the word and what it is by (or keeps clear of).
    static constexpr float GAP_DP = 8.0f;
    // How far above the head's point the word is placed, as a share of that point's height
    // above the feet.
    static constexpr float HEAD_RISE = 0.45f;

    struct Cue {
        std::string operation;  // the animation event, e.g. "SoundOnGrowlTrex"
        std::string text;       // "ROAR!"
        bool atHead = true;     // by the head (above it), else by the feet (below them)
    };

    // [SECTION] editor values
    std::vector<Cue> _cues;
    engine::Ref<engine::SceneObject> _head;       // a point of the head (its joint)
    engine::Ref<engine::SceneObject> _feet;       // the model's root: its feet stand at y = 0
    engine::Ref<engine::Camera> _camera;          // the camera the scene is seen through
    engine::Ref<engine::RectTransform> _caption;  // the word's rectangle, under a full screen
    engine::Ref<engine::TextLabel> _label;        // the word
    engine::Ref<engine::UiGroup> _group;          // its opacity
    engine::Ref<tracking::ImageTargetComponent> _shownWith;  // null: always shown
    std::vector<engine::Ref<engine::RectTransform>> _keepClear;

    void OnCreate() override;
    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    // Shows the cue's word now (the animation events call this through their operations).
    void Show(const Cue& cue);
    bool IsShowing() const { return _showing; }
    const std::string& Word() const { return _word; }

private:
    void Place();
    void Hide();
    // Moves `r` (of `size`) out of each rectangle to keep clear of, up or down.
    void KeepClearOnce(engine::Rect& r, engine::Vector2 size, float gap,
                       const engine::Screen& screen) const;

    bool _showing = false;
    bool _atHead = true;
    float _age = 0.0f;
    float _fontSize = 0.0f;  // the label's own size, taken at creation
    std::string _word;
};
