#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// Puts its object's rectangle in another place while the screen has one shape, and back in its
// own place while it has the other: for screens laid out for one shape that are shown in the
// other (a browser cannot always turn its page as the app asks). The other place is set as the
// rectangle's own setters take it (a box, or stretched between anchors with margins); the
// object's place as built is the one for the other shape. It follows the screen in every frame,
// before the layout and the drawing.
class ShapePlacement : public engine::Component {
public:
    enum class Shape {
        Upright,  // taller than wide
        Lying,    // wider than tall (a square screen counts as lying)
    };

    // [SECTION] editor values
    Shape _when = Shape::Upright;  // the shape the other place is for
    engine::Vector2 _anchorMin{0.0f, 0.0f};
    engine::Vector2 _anchorMax{1.0f, 1.0f};
    engine::Vector2 _offsetMin{0.0f, 0.0f};
    engine::Vector2 _offsetMax{0.0f, 0.0f};

    // The other place as a box of `size` centred `centerOffset` from `anchor`.
    void SetBox(engine::Vector2 anchor, engine::Vector2 centerOffset, engine::Vector2 size);
    // The other place stretched between two anchors, in from them by `margins` (left, bottom,
    // right, top).
    void SetStretched(engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                      engine::Vector4 margins);

    void OnStart() override;
    void OnFrame() override;
    void Inspect(nlohmann::json& properties) const override;

    // Whether the rectangle is in the other place now.
    bool InOtherPlace() const { return _applied; }

private:
    void Follow();

    bool _saved = false;
    bool _applied = false;
    engine::Vector2 _ownAnchorMin{0.0f}, _ownAnchorMax{0.0f};
    engine::Vector2 _ownOffsetMin{0.0f}, _ownOffsetMax{0.0f};
};
