// Inspection of the UI components (what the tree dump and `expect property` see of them).
#include <nlohmann/json.hpp>

#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"

namespace engine {

namespace {
// A brace list of plain numbers becomes a JSON array, so a colour reads as [r, g, b, a].
nlohmann::json ColorJson(Color c) {
    return {c.r, c.g, c.b, c.a};
}
nlohmann::json VectorJson(Vector2 v) {
    return {v.x, v.y};
}
}  // namespace

const char* TextAlignName(TextAlign align) {
    switch (align) {
        case TextAlign::Left:
            return "left";
        case TextAlign::Center:
            return "center";
        case TextAlign::Right:
            return "right";
    }
    // Reached only by a value outside the enum; the fallback is the name of a label's default
    // alignment.
    return "center";
}

const char* TextVerticalAlignName(TextVerticalAlign align) {
    switch (align) {
        case TextVerticalAlign::Top:
            return "top";
        case TextVerticalAlign::Middle:
            return "middle";
        case TextVerticalAlign::Bottom:
            return "bottom";
    }
    return "middle";
}

void TextLabel::Inspect(nlohmann::json& p) const {
    p["text"] = _text;
    p["fontSize"] = _fontSize;
    p["textColor"] = ColorJson(_color);
    p["align"] = TextAlignName(_align);
    p["verticalAlign"] = TextVerticalAlignName(_verticalAlign);
    p["bold"] = _bold;
}

void ImageWidget::Inspect(nlohmann::json& p) const {
    p["color"] = ColorJson(_color);
    // The key is left out when no sprite is named, so readers must expect it to be missing.
    if (!_sprite.empty()) {
        p["sprite"] = _sprite;
    }
    p["hasTexture"] = _texture != nullptr;
    p["raycastTarget"] = _raycastTarget;
}

void RectTransform::Inspect(nlohmann::json& p) const {
    // In screen pixels with y down, while the offsets below are editor pixels with y up.
    Rect r = ScreenRect();
    p["screenRect"] = {r.x, r.y, r.width, r.height};
    p["anchorMin"] = VectorJson(_anchorMin);
    p["anchorMax"] = VectorJson(_anchorMax);
    p["offsetMin"] = VectorJson(_offsetMin);
    p["offsetMax"] = VectorJson(_offsetMax);
    p["pivot"] = VectorJson(_pivot);
    p["rotationDegrees"] = RotationDegrees();
}

void Button::Inspect(nlohmann::json& p) const {
    // The button's own flag; under a group that is not interactable this can be true while
    // acceptsTaps is false.
    p["buttonInteractable"] = _interactable;
    p["acceptsTaps"] = AcceptsTaps();
    // Counts both kinds: 2 editor-wired and 1 code-added listener give 3 here and 2 below.
    p["listeners"] = _onClick.ListenerCount();
    p["editorListeners"] = _onClick.PersistentCount();
}

void UiGroup::Inspect(nlohmann::json& p) const {
    p["opacity"] = _opacity;
    p["interactable"] = _interactable;
    p["blocksInput"] = _blocksInput;
    // Taken once for the three values, since each call walks up to the root. An opacity of 0.5
    // under another group of 0.5 reports 0.5 above and 0.25 as combined.
    UiGroupState combined = Combined();
    p["combinedOpacity"] = combined.opacity;
    p["combinedInteractable"] = combined.interactable;
    p["combinedBlocksInput"] = combined.blocksInput;
}

void AspectRatioFitter::Inspect(nlohmann::json& p) const {
    p["aspectMode"] = AspectModeName(_mode);
    p["aspectRatio"] = _aspectRatio;
}

}  // namespace engine
