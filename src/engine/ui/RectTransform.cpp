/*
 * Turns anchors, offsets and the canvas scale into a rectangle in screen pixels. The setters here
 * only store values and mark the cache invalid; the work waits until ScreenRect(), UiScale() or
 * something built on them calls Layout(). Layout() brings the parents up to date first, then
 * reuses or rebuilds its own cache. A child learns of a changed parent by comparing stamps, so a
 * setter need not visit the children.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {

namespace {
constexpr float DEGREES_PER_RADIAN = 57.2957795130823f;
}  // namespace

// [SECTION] editor values

void RectTransform::SetAnchorMin(Vector2 a) {
    _anchorMin = a;
    Invalidate();
}

void RectTransform::SetAnchorMax(Vector2 a) {
    _anchorMax = a;
    Invalidate();
}

void RectTransform::SetOffsetMin(Vector2 o) {
    _offsetMin = o;
    Invalidate();
}

void RectTransform::SetOffsetMax(Vector2 o) {
    _offsetMax = o;
    Invalidate();
}

void RectTransform::SetAnchoredBox(Vector2 anchor, Vector2 centerOffset, Vector2 size) {
    _anchorMin = anchor;
    _anchorMax = anchor;
    // Half the size goes to each side: a centre offset of (10, 0) and a size of (100, 40) store
    // (-40, -20) and (60, 20).
    _offsetMin = centerOffset - size * 0.5f;
    _offsetMax = centerOffset + size * 0.5f;
    Invalidate();
}

void RectTransform::SetStretched(Vector2 anchorMin, Vector2 anchorMax, Vector4 margins) {
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _offsetMin = {margins.x, margins.y};
    // Margins point inwards but offsets point right and up, so the right and top ones change sign:
    // a right margin of 8 is stored as -8.
    _offsetMax = {-margins.z, -margins.w};
    Invalidate();
}

void RectTransform::SetSizeDelta(Vector2 size) {
    // Read before the offsets change, because it is derived from them. With offsets -50 and 50,
    // pivot 0.5 and a new size of 200, the position is 0 and the offsets become -100 and 100.
    Vector2 position = AnchoredPosition();
    _offsetMin = position - size * _pivot;
    _offsetMax = _offsetMin + size;
    Invalidate();
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Vector2 shift = position - AnchoredPosition();
    _offsetMin += shift;
    _offsetMax += shift;
    Invalidate();
}

// [SECTION] layout

RectTransform* RectTransform::ParentRect() const {
    // Objects without a rectangle transform are passed over, so plain ones may sit between an
    // element and its parent rectangle.
    for (SceneObject* p = Object().Parent(); p; p = p->Parent()) {
        if (auto* rt = p->GetComponent<RectTransform>()) {
            return rt;
        }
    }
    return nullptr;
}

float RectTransform::OwnScale(const RectTransform* parent) const {
    // The walk stops short of the parent's object, whose scale already comes with the parent's
    // layout. The nearest scaler wins.
    const SceneObject* stop = parent ? &parent->Object() : nullptr;
    for (const SceneObject* o = &Object(); o && o != stop; o = o->Parent()) {
        if (auto* scaler = o->GetComponent<CanvasScaler>()) {
            return scaler->ScaleFactor();
        }
    }
    return 0.0f;
}

const RectTransform::Cache& RectTransform::Layout() const {
    const Screen& screen = GetEngine().GetScreen();
    const RectTransform* parent = ParentRect();
    Rect parentRect{0.0f, 0.0f, static_cast<float>(screen.Width()),
                    static_cast<float>(screen.Height())};
    float scale = 1.0f;
    uint64_t parentStamp = 0;
    if (parent) {
        // The parent must be laid out before its stamp is read, or a change above would go
        // unnoticed. The recursion ends at a root element, which takes the whole screen as its
        // parent.
        const Cache& p = parent->Layout();
        parentRect = p.rect;
        scale = p.scale;
        parentStamp = parent->_stamp;
    }
    // A scaler found here replaces the inherited scale; the two are not multiplied.
    if (float own = OwnScale(parent); own > 0.0f) {
        scale = own;
    }

    // The parent's address is compared as well as its stamp, because two different parents can
    // carry the same stamp.
    if (_cache.valid && _cache.screenRevision == screen.Revision() &&
        _cache.screenWidth == screen.Width() && _cache.screenHeight == screen.Height() &&
        _cache.parentAddress == parent && _cache.parentStamp == parentStamp &&
        _cache.scale == scale) {
        return _cache;
    }

    // Work y-up inside the parent: its bottom edge at 0.
    float left = _anchorMin.x * parentRect.width + _offsetMin.x * scale;
    float bottom = _anchorMin.y * parentRect.height + _offsetMin.y * scale;
    float right = _anchorMax.x * parentRect.width + _offsetMax.x * scale;
    float top = _anchorMax.y * parentRect.height + _offsetMax.y * scale;
    Rect r;
    r.x = parentRect.x + left;
    r.width = right - left;
    r.height = top - bottom;
    // Flips to y-down: with a parent of height 800 at y 0, a top edge 700 above the bottom lands
    // at y 100.
    r.y = parentRect.y + (parentRect.height - top);
    Fit(r, parentRect);

    // Runs after Fit(), so the final rectangle is compared. The stamp moves only when the
    // rectangle or scale differs; a recomputation with the same result leaves the children's
    // caches usable.
    if (!(r == _cache.rect) || scale != _cache.scale) {
        ++_stamp;
    }
    _cache.valid = true;
    _cache.screenRevision = screen.Revision();
    _cache.screenWidth = screen.Width();
    _cache.screenHeight = screen.Height();
    _cache.parentAddress = parent;
    _cache.parentStamp = parentStamp;
    _cache.rect = r;
    _cache.scale = scale;
    return _cache;
}

void RectTransform::Fit(Rect& r, const Rect& parent) const {
    const AspectRatioFitter* fitter = Object().GetComponent<AspectRatioFitter>();
    if (!fitter || fitter->Mode() == AspectMode::None) {
        return;
    }
    float ratio = fitter->AspectRatio();
    // Stops zero, negative, NaN and infinite ratios before the divisions below.
    if (!(ratio > 0.0f) || !std::isfinite(ratio)) {
        return;  // no shape to keep: leave the rectangle as anchored
    }
    // The pivot stays where the anchors put it (in y-down screen terms: the pivot's y fraction
    // counts from the bottom edge).
    float pivotX = r.x + r.width * _pivot.x;
    float pivotY = r.y + r.height * (1.0f - _pivot.y);
    float width = r.width;
    float height = r.height;
    switch (fitter->Mode()) {
        case AspectMode::None:
            return;
        case AspectMode::WidthControlsHeight:
            height = width / ratio;
            break;
        case AspectMode::HeightControlsWidth:
            width = height * ratio;
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            bool parentWider = parent.width > parent.height * ratio;
            bool fit = fitter->Mode() == AspectMode::FitInParent;
            // One test serves both modes. With a 400 x 200 parent and ratio 1 the parent is wider:
            // fitting takes its height and gives 200 x 200, enveloping takes its width and gives
            // 400 x 400.
            if (parentWider == fit) {
                height = parent.height;
                width = height * ratio;
            } else {
                width = parent.width;
                height = width / ratio;
            }
            // Placed on the parent's point at the pivot's fractions.
            pivotX = parent.x + parent.width * _pivot.x;
            pivotY = parent.y + parent.height * (1.0f - _pivot.y);
            break;
        }
    }
    r.width = width;
    r.height = height;
    // Rebuilds the corner from the pivot point, so a change of size spreads around the pivot.
    r.x = pivotX - width * _pivot.x;
    r.y = pivotY - height * (1.0f - _pivot.y);
}

Rect RectTransform::ScreenRect() const {
    return Layout().rect;
}

float RectTransform::UiScale() const {
    return Layout().scale;
}

Vector2 RectTransform::PivotPoint() const {
    Rect r = ScreenRect();
    return {r.x + r.width * _pivot.x, r.y + r.height * (1.0f - _pivot.y)};
}

float RectTransform::RotationDegrees() const {
    Quaternion q = Object().GetTransform().Rotation();
    // Angle about +Z of the rotated X axis.
    Vector3 x = q * Vector3(1.0f, 0.0f, 0.0f);
    // The result lies between -180 and 180 degrees.
    return std::atan2(x.y, x.x) * DEGREES_PER_RADIAN;
}

bool RectTransform::ContainsScreenPoint(Vector2 point) const {
    Rect r = ScreenRect();
    float degrees = RotationDegrees();
    // An element that is practically unturned skips the trigonometry.
    if (std::fabs(degrees) < 1e-4f) {
        return r.Contains(point);
    }
    // Undo the turn about the pivot. Screen y points down, so a counter-clockwise turn on screen
    // is a clockwise one in these coordinates.
    Vector2 pivot = PivotPoint();
    Vector2 d = point - pivot;
    float a = degrees / DEGREES_PER_RADIAN;
    float c = std::cos(a);
    float s = std::sin(a);
    // For a 90 degree turn c is 0 and s is 1, so a point 10 to the right of the pivot is tested as
    // the one 10 below it.
    Vector2 local{d.x * c - d.y * s, d.x * s + d.y * c};
    return r.Contains(pivot + local);
}

}  // namespace engine
