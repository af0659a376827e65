#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class ImageTexture;

// A picture or a plain colour filling its rectangle transform. The picture is either an image
// made at run time (a texture, e.g. a screenshot) or `Sprite`, the name of an image of the app's
// UI art (a file under the assets' ui folder); with neither, the colour alone is drawn. The
// colour tints the picture. An image widget catches taps (it is a raycast target) unless that is
// switched off; the UI groups above it decide whether it does.
class ImageWidget : public Component {
public:
    void Inspect(nlohmann::json& properties) const override;

    // [SECTION] what is drawn
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    // A texture shown instead of the sprite; null: none.
    const std::shared_ptr<ImageTexture>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<ImageTexture> texture) { _texture = std::move(texture); }
    // Rounded corners, in editor pixels (0 = square).
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float r) { _cornerRadius = r; }

    // [SECTION] input
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

private:
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string _sprite;
    std::shared_ptr<ImageTexture> _texture;
    float _cornerRadius = 0.0f;
    bool _raycastTarget = true;
};

}  // namespace engine
