#include "scenes/UiBuild.h"

#include "engine/Scene.h"
#include "engine/ui/CanvasScaler.h"

namespace uibuild {

engine::SceneObject& Canvas(engine::Scene& scene, std::string name) {
    engine::SceneObject& canvas = scene.CreateObject(std::move(name));
    canvas.AddComponent<engine::RectTransform>().SetStretched({0, 0}, {1, 1});
    canvas.AddComponent<engine::CanvasScaler>();
    return canvas;
}

engine::SceneObject& Stretched(engine::SceneObject& parent, std::string name,
                               engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                               engine::Vector4 margins) {
    engine::SceneObject& child = parent.CreateChild(std::move(name));
    child.AddComponent<engine::RectTransform>().SetStretched(anchorMin, anchorMax, margins);
    return child;
}

engine::SceneObject& Box(engine::SceneObject& parent, std::string name, engine::Vector2 anchor,
                         engine::Vector2 centerOffset, engine::Vector2 size) {
    engine::SceneObject& child = parent.CreateChild(std::move(name));
    child.AddComponent<engine::RectTransform>().SetAnchoredBox(anchor, centerOffset, size);
    return child;
}

engine::ImageWidget& Image(engine::SceneObject& object, engine::Color color, std::string sprite) {
    auto& image = object.AddComponent<engine::ImageWidget>();
    image.SetColor(color);
    image.SetSprite(std::move(sprite));
    return image;
}

engine::TextLabel& Text(engine::SceneObject& object, std::string text, float size,
                        engine::Color color, engine::TextAlign align) {
    auto& label = object.AddComponent<engine::TextLabel>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlign(align);
    return label;
}

}  // namespace uibuild
