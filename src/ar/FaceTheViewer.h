#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "tracking/scene/ImageTargetComponent.h"

// Keeps a dinosaur facing whoever holds the phone at the angle it is built at (three-quarters:
// head and chest towards the viewer, body turned), wherever its card lies in the picture, until
// the user turns it with a finger. A card at the side of a wide picture is seen from the side,
// and a dinosaur turned only for the card's own edge would stand head-on (or side-on) there.
//
// While its card is shown and the user has not turned it, every frame it turns the model about
// the card's up axis towards the viewer (at once when the card is first seen, then following
// smoothly, at most MAX_TURN_DEGREES either way), and gives RotateWithOneFinger's saved turn the
// same turn, so that a finger's turn carries on from it. Once the saved turn differs from what it
// gave it (a finger turned the dinosaur), it leaves the turn to the user for the rest of the visit.
// It reads what the tracking driver showed this frame, so it is built after the driver.
class FaceTheViewer : public engine::Component {
public:
    // Beyond this the dinosaur would stand far over its card's edges.
    static constexpr float MAX_TURN_DEGREES = 35.0f;
    // How quickly it follows the viewer after the first sight (a share of the way a second).
    static constexpr float FOLLOW_RATE = 3.0f;

    // [SECTION] editor values
    engine::Ref<tracking::ImageTargetComponent> _target;
    engine::Ref<engine::SceneObject> _model;        // the target's first child
    engine::Ref<engine::SceneObject> _savedRotate;  // RotateWithOneFinger's saved turn
    engine::Ref<engine::SceneObject> _viewer;       // the AR camera

    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    // Whether the user has taken the turn over.
    bool LeftToTheUser() const { return _leftToUser; }
    float Degrees() const { return _degrees; }
    // The turn about the card's up axis, in degrees, that makes the card's bottom edge (+z in
    // card space) point at `viewer` (a point in card space) as seen from above, within
    // ±MAX_TURN_DEGREES; none for a viewer nearly straight above the card.
    static float TurnTowards(engine::Vector3 viewer);

private:
    bool _seen = false;
    bool _leftToUser = false;
    float _degrees = 0.0f;
    engine::Quaternion _given{1.0f, 0.0f, 0.0f, 0.0f};
};
