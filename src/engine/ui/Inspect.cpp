// Inspection of the basic UI components (what the tree dump shows of them).
#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace engine {

namespace {
nlohmann::json ColorJson(Color c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

void TextLabel::Inspect(nlohmann::json& p) const {
    p["text"] = _text;
    p["fontSize"] = _fontSize;
}

void ImageWidget::Inspect(nlohmann::json& p) const {
    p["color"] = ColorJson(_color);
    if (!_sprite.empty()) {
        p["sprite"] = _sprite;
    }
}

void RectTransform::Inspect(nlohmann::json& p) const {
    Rect r = ScreenRect();
    p["screenRect"] = {r.x, r.y, r.width, r.height};
    p["anchorMin"] = {_anchorMin.x, _anchorMin.y};
    p["anchorMax"] = {_anchorMax.x, _anchorMax.y};
    p["rotationDegrees"] = RotationDegrees();
}

void Button::Inspect(nlohmann::json& p) const {
    p["buttonInteractable"] = _interactable;
    p["listeners"] = _onClick.ListenerCount();
}

}  // namespace engine
