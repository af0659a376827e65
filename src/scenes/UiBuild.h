#pragma once

#include <string>

#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "scenes/Theme.h"
#include "ui/ShapePlacement.h"

// Small helpers the scene builders share to lay out UI objects. Sizes and offsets are editor
// pixels (dp); anchors are fractions of the parent, y up.
namespace uibuild {

// [SECTION] placing
// A screen-space UI root that fills the screen.
engine::SceneObject& Canvas(engine::Scene& scene, std::string name);
// A child with a rectangle transform stretched between two anchors, with margins (left, bottom,
// right, top).
engine::SceneObject& Stretched(engine::SceneObject& parent, std::string name,
                               engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                               engine::Vector4 margins = {0, 0, 0, 0});
// A child with a fixed-size box centred on an anchor point.
engine::SceneObject& Box(engine::SceneObject& parent, std::string name, engine::Vector2 anchor,
                         engine::Vector2 centerOffset, engine::Vector2 size);
// A child stretched across its parent's width between two heights (fractions of the parent,
// y up), with side margins.
engine::SceneObject& Band(engine::SceneObject& parent, std::string name, float bottom, float top,
                          float sideMargin = 0.0f);

// Where the object goes instead while the screen has `shape` (ShapePlacement: a browser shows
// upright what asks for landscape, or lying what asks for portrait); set the place on the result.
ShapePlacement& PlaceWhen(engine::SceneObject& object, ShapePlacement::Shape shape);

// [SECTION] what an object shows
engine::ImageWidget& Image(engine::SceneObject& object, engine::Color color,
                           std::string sprite = "");
// A picture that is only looked at: it does not catch taps.
engine::ImageWidget& Decoration(engine::SceneObject& object, engine::Color color,
                                std::string sprite = "");
// A rounded panel in one colour.
engine::ImageWidget& Panel(engine::SceneObject& object, engine::Color color,
                           float cornerRadius = theme::PANEL_RADIUS);
engine::TextLabel& Text(engine::SceneObject& object, std::string text, float size,
                        engine::Color color, engine::TextAlign align = engine::TextAlign::Center);
engine::UiGroup& Group(engine::SceneObject& object, float opacity = 1.0f, bool interactable = true,
                       bool blocksInput = true);

// [SECTION] buttons
enum class ButtonStyle {
    Primary,    // warm orange, the main action of a screen
    Secondary,  // light sand
    OnPanel,    // darker sand, for a button on a light sand panel
    Quiet,      // no fill, light text (Skip)
    Dot,        // a round page dot, no label
};
enum class ButtonSize {
    Regular,  // 20 dp text, 28 dp icon
    Compact,  // 18 dp text, 24 dp icon, less padding: three in a row fit the narrowest phone
};
// Turns a laid-out object into a rounded button with a word and, if `icon` names one, an icon at
// its left. The label and the icon are children named after the object ("<name>Label",
// "<name>Icon").
engine::Button& MakeButton(engine::SceneObject& object, std::string label, ButtonStyle style,
                           std::string icon = "", ButtonSize size = ButtonSize::Regular);
// Turns an object's picture half round, so the "next" arrow points back.
void PointBack(engine::SceneObject& icon);

}  // namespace uibuild
