#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The rectangle of a UI element, relative to its parent's rectangle (or to the screen for a
// root). Anchors are fractions of the parent's rectangle, (0, 0) its bottom-left corner and
// (1, 1) its top-right; they are stored as given, without clamping and without keeping
// min <= max. Offsets are pixels added to the anchored corners, y upwards. The element's turn on
// screen is the rotation of its object's transform about the forward axis.
class RectTransform : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;
    // [SECTION] editor values
    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vector2 a) { _anchorMin = a; }
    void SetAnchorMax(Vector2 a) { _anchorMax = a; }
    Vector2 OffsetMin() const { return _offsetMin; }  // bottom-left corner offset
    Vector2 OffsetMax() const { return _offsetMax; }  // top-right corner offset
    void SetOffsetMin(Vector2 o) { _offsetMin = o; }
    void SetOffsetMax(Vector2 o) { _offsetMax = o; }
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 p) { _pivot = p; }
    // Anchors and offsets in one call: a fixed-size box of `size` centred on one anchor point.
    void SetAnchoredBox(Vector2 anchor, Vector2 centerOffset, Vector2 size);
    // Anchors and offsets in one call: stretched between two anchors with margins (left, bottom,
    // right, top) in pixels.
    void SetStretched(Vector2 anchorMin, Vector2 anchorMax, Vector4 margins = {0, 0, 0, 0});

    // [SECTION] layout
    // The rectangle in screen pixels (top-left origin, y down) for the current screen size,
    // ignoring rotation. Parent rectangles come from the nearest RectTransform above; a root
    // element fills the screen.
    Rect ScreenRect() const;
    // Scale from editor pixels to screen pixels for this element (the canvas scale above it).
    float UiScale() const;
    // Rotation about the forward axis, in degrees (counter-clockwise on screen is positive).
    float RotationDegrees() const;

private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _offsetMin{-50.0f, -50.0f};
    Vector2 _offsetMax{50.0f, 50.0f};
    Vector2 _pivot{0.5f, 0.5f};
};

}  // namespace engine
