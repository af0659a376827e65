#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A picture or a plain colour filling its rectangle transform. `Sprite` names an image of the
// app's UI art (a file under the assets' ui folder, drawn by the renderer); empty = colour only.
class ImageWidget : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    // Rounded corners, in editor pixels (0 = square).
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float r) { _cornerRadius = r; }

private:
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string _sprite;
    float _cornerRadius = 0.0f;
};

}  // namespace engine
