/*
 * Compares the screen's shape with `_when` each frame and writes one of two sets of anchors and
 * offsets to the object's rectangle. It writes only when the shape changes, so a place set while
 * the other one is in use shows after the next change into it.
 */
#include "ui/ShapePlacement.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

void ShapePlacement::SetBox(engine::Vector2 anchor, engine::Vector2 centerOffset,
                            engine::Vector2 size) {
    // With a single anchor point the offsets carry the size: centre (10, 0) and size (100, 40)
    // give (-40, -20) and (60, 20).
    _anchorMin = _anchorMax = anchor;
    _offsetMin = centerOffset - size * 0.5f;
    _offsetMax = centerOffset + size * 0.5f;
}

void ShapePlacement::SetStretched(engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                  engine::Vector4 margins) {
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _offsetMin = {margins.x, margins.y};
    // Offsets count right and up from their anchor, so a right or top margin of 8 becomes -8.
    _offsetMax = {-margins.z, -margins.w};
}

void ShapePlacement::OnStart() {
    Follow();
}

void ShapePlacement::OnFrame() {
    Follow();
}

void ShapePlacement::Follow() {
    auto* rect = Object().GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        return;
    }
    const engine::Screen& screen = GetEngine().GetScreen();
    const Shape shape = screen.Width() < screen.Height() ? Shape::Upright : Shape::Lying;
    const bool other = shape == _when;
    if (other == _applied) {
        return;
    }
    // Read once, before the first move: reading again on the way back would store the other place
    // as the object's own.
    if (!_saved) {
        _ownAnchorMin = rect->AnchorMin();
        _ownAnchorMax = rect->AnchorMax();
        _ownOffsetMin = rect->OffsetMin();
        _ownOffsetMax = rect->OffsetMax();
        _saved = true;
    }
    rect->SetAnchorMin(other ? _anchorMin : _ownAnchorMin);
    rect->SetAnchorMax(other ? _anchorMax : _ownAnchorMax);
    rect->SetOffsetMin(other ? _offsetMin : _ownOffsetMin);
    rect->SetOffsetMax(other ? _offsetMax : _ownOffsetMax);
    _applied = other;
}

void ShapePlacement::Inspect(nlohmann::json& p) const {
    p["when"] = _when == Shape::Upright ? "upright" : "lying";
    p["inOtherPlace"] = _applied;
}
