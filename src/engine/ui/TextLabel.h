#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

const char* TextAlignName(TextAlign align);
const char* TextVerticalAlignName(TextVerticalAlign align);

// A line or paragraph of UTF-8 text inside its rectangle transform ("\n" breaks a line; the
// renderer wraps long lines at the rectangle's width). Text labels do not catch taps.
class TextLabel : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float FontSize() const { return _fontSize; }  // editor pixels
    void SetFontSize(float size) { _fontSize = size; }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    TextAlign Align() const { return _align; }
    void SetAlign(TextAlign a) { _align = a; }
    TextVerticalAlign VerticalAlign() const { return _verticalAlign; }
    void SetVerticalAlign(TextVerticalAlign a) { _verticalAlign = a; }
    bool Bold() const { return _bold; }
    void SetBold(bool b) { _bold = b; }

private:
    std::string _text;
    float _fontSize = 18.0f;
    Color _color{0.11f, 0.11f, 0.10f, 1.0f};
    TextAlign _align = TextAlign::Center;
    TextVerticalAlign _verticalAlign = TextVerticalAlign::Middle;
    bool _bold = false;
};

}  // namespace engine
