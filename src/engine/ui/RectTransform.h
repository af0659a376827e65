#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

// The rectangle of a UI element, relative to its parent's rectangle (the nearest RectTransform
// above it, or the whole screen for a root element).
//
// - Anchors are fractions of the parent's rectangle, (0, 0) its bottom-left corner and (1, 1) its
//   top-right. They are stored exactly as given: no clamping to [0, 1] and no keeping of
//   min <= max (pages parked beside the screen use anchors like (3, 1)..(4, 2), and a pair of
//   calls passes through min > max).
// - Offsets are editor pixels (dp) added to the anchored corners, y upwards; the canvas scale
//   (CanvasScaler) turns them into screen pixels.
// - The pivot is a point of the element's own rectangle in the same fractions: the point it turns
//   about and the point the anchored position places. Changing it leaves the rectangle in place.
// - The element's turn on screen is the rotation of its object's transform about the forward
//   axis (the axis into the screen). Children are laid out unrotated.
//
// Layout: ScreenRect() is always the rectangle for the current screen and the current values of
// this element and every element above it. Results are cached per element and computed again
// only when something they depend on changed: the element's own values, its parent's rectangle,
// the canvas scale, an aspect-ratio fitter on it, or the screen (Screen::Revision(), which moves
// with every orientation change). UiLayout runs the pass over whole UI trees once a frame.
class RectTransform : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] editor values
    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    Vector2 OffsetMin() const { return _offsetMin; }  // bottom-left corner offset
    Vector2 OffsetMax() const { return _offsetMax; }  // top-right corner offset
    void SetOffsetMin(Vector2 o);
    void SetOffsetMax(Vector2 o);
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 p) { _pivot = p; }
    // Anchors and offsets in one call: a fixed-size box of `size` centred on one anchor point.
    void SetAnchoredBox(Vector2 anchor, Vector2 centerOffset, Vector2 size);
    // Anchors and offsets in one call: stretched between two anchors with margins (left, bottom,
    // right, top) in editor pixels.
    void SetStretched(Vector2 anchorMin, Vector2 anchorMax, Vector4 margins = {0, 0, 0, 0});

    // [SECTION] values derived from the offsets
    // OffsetMax - OffsetMin: how much larger than its anchor area the element is.
    Vector2 SizeDelta() const { return _offsetMax - _offsetMin; }
    // Keeps the pivot where it is.
    void SetSizeDelta(Vector2 size);
    // Where the pivot lies relative to the anchors' reference point (the point of the anchor area
    // at the pivot's fractions), in editor pixels. Setting it moves the element, keeping its size.
    Vector2 AnchoredPosition() const { return _offsetMin + SizeDelta() * _pivot; }
    void SetAnchoredPosition(Vector2 position);

    // [SECTION] layout
    // The rectangle in screen pixels (top-left origin, y down) for the current screen size,
    // ignoring rotation.
    Rect ScreenRect() const;
    // Scale from editor pixels to screen pixels for this element (the canvas scale above it).
    float UiScale() const;
    // The pivot in screen pixels.
    Vector2 PivotPoint() const;
    // Rotation about the forward axis, in degrees (counter-clockwise on screen is positive).
    float RotationDegrees() const;
    // Whether a screen point lies on the element as drawn: its rectangle turned about the pivot.
    bool ContainsScreenPoint(Vector2 point) const;
    // The nearest rectangle transform above this one; null for a root element.
    RectTransform* ParentRect() const;
    // Something this element's layout depends on changed outside its own setters (an
    // aspect-ratio fitter on it was added, changed or removed).
    void Invalidate() { _cache.valid = false; }

private:
    struct Cache {
        bool valid = false;
        unsigned screenRevision = 0;
        int screenWidth = 0;
        int screenHeight = 0;
        const void* parentAddress = nullptr;  // the parent rectangle the result was made from
        uint64_t parentStamp = 0;             // its stamp at the time
        Rect rect;
        float scale = 1.0f;
    };

    // Brings the cache up to date, parents first, and returns it.
    const Cache& Layout() const;
    // The canvas scale set on this object or on the objects between it and `parent`; 0 if none.
    float OwnScale(const RectTransform* parent) const;
    void Fit(Rect& rect, const Rect& parent) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _offsetMin{-50.0f, -50.0f};
    Vector2 _offsetMax{50.0f, 50.0f};
    Vector2 _pivot{0.5f, 0.5f};

    mutable Cache _cache;
    // Moves whenever the cached result changes, so children know to lay themselves out again.
    mutable uint64_t _stamp = 1;
};

}  // namespace engine
