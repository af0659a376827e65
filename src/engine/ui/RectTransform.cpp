#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {

namespace {

const RectTransform* ParentRect(const SceneObject& object) {
    for (SceneObject* p = object.Parent(); p; p = p->Parent()) {
        if (auto* rt = p->GetComponent<RectTransform>()) {
            return rt;
        }
    }
    return nullptr;
}

}  // namespace

void RectTransform::SetAnchoredBox(Vector2 anchor, Vector2 centerOffset, Vector2 size) {
    _anchorMin = anchor;
    _anchorMax = anchor;
    _offsetMin = centerOffset - size * 0.5f;
    _offsetMax = centerOffset + size * 0.5f;
}

void RectTransform::SetStretched(Vector2 anchorMin, Vector2 anchorMax, Vector4 margins) {
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _offsetMin = {margins.x, margins.y};
    _offsetMax = {-margins.z, -margins.w};
}

float RectTransform::UiScale() const {
    for (const SceneObject* o = &Object(); o; o = o->Parent()) {
        if (auto* scaler = o->GetComponent<CanvasScaler>()) {
            return scaler->ScaleFactor();
        }
    }
    return 1.0f;
}

Rect RectTransform::ScreenRect() const {
    Screen& screen = GetEngine().GetScreen();
    Rect parent{0.0f, 0.0f, static_cast<float>(screen.Width()),
                static_cast<float>(screen.Height())};
    if (const RectTransform* p = ParentRect(Object())) {
        parent = p->ScreenRect();
    }
    float scale = UiScale();
    // Work y-up inside the parent: bottom edge at 0.
    float left = _anchorMin.x * parent.width + _offsetMin.x * scale;
    float bottom = _anchorMin.y * parent.height + _offsetMin.y * scale;
    float right = _anchorMax.x * parent.width + _offsetMax.x * scale;
    float top = _anchorMax.y * parent.height + _offsetMax.y * scale;
    Rect r;
    r.x = parent.x + left;
    r.width = right - left;
    r.height = top - bottom;
    r.y = parent.y + (parent.height - top);
    return r;
}

float RectTransform::RotationDegrees() const {
    Quaternion q = Object().GetTransform().Rotation();
    // Angle about +Z of the rotated X axis.
    Vector3 x = q * Vector3(1.0f, 0.0f, 0.0f);
    return std::atan2(x.y, x.x) * 180.0f / 3.14159265358979f;
}

}  // namespace engine
