#pragma once

#include <string>

#include "engine/SceneObject.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

// Small helpers the scene builders share to lay out UI objects.
namespace uibuild {

// A screen-space UI root that fills the screen.
engine::SceneObject& Canvas(engine::Scene& scene, std::string name);
// A child with a rectangle transform stretched between two anchors.
engine::SceneObject& Stretched(engine::SceneObject& parent, std::string name,
                               engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                               engine::Vector4 margins = {0, 0, 0, 0});
// A child with a fixed-size box centred on an anchor point.
engine::SceneObject& Box(engine::SceneObject& parent, std::string name, engine::Vector2 anchor,
                         engine::Vector2 centerOffset, engine::Vector2 size);
engine::ImageWidget& Image(engine::SceneObject& object, engine::Color color,
                           std::string sprite = "");
engine::TextLabel& Text(engine::SceneObject& object, std::string text, float size,
                        engine::Color color, engine::TextAlign align = engine::TextAlign::Center);

}  // namespace uibuild
