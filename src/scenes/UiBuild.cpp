/*
 * Builds UI objects in small layers. The placing helpers create an object and give it a rectangle,
 * and the showing helpers add one component to an object that already exists and set it up. Each
 * of these returns a reference to what it made, so calls nest: a placed child goes straight into a
 * picture or text helper. MakeButton combines both kinds, putting a panel and a button on the
 * given object and then hanging an icon and a label under it as children.
 */
#include "scenes/UiBuild.h"

#include "engine/Scene.h"
#include "engine/ui/CanvasScaler.h"

namespace uibuild {

// [SECTION] placing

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

engine::SceneObject& Band(engine::SceneObject& parent, std::string name, float bottom, float top,
                          float sideMargin) {
    // The margins run left, bottom, right, top, so the side margin fills the first and third
    // places. Band(parent, name, 0.25, 0.5, 16) covers the second quarter of the height from
    // below, 16 dp in from both sides.
    return Stretched(parent, std::move(name), {0.0f, bottom}, {1.0f, top},
                     {sideMargin, 0.0f, sideMargin, 0.0f});
}

// [SECTION] what an object shows

ShapePlacement& PlaceWhen(engine::SceneObject& object, ShapePlacement::Shape shape) {
    auto& placement = object.AddComponent<ShapePlacement>();
    // Only the shape is set here; the caller fills in the alternative place through the returned
    // reference.
    placement._when = shape;
    return placement;
}

engine::ImageWidget& Image(engine::SceneObject& object, engine::Color color, std::string sprite) {
    auto& image = object.AddComponent<engine::ImageWidget>();
    image.SetColor(color);
    image.SetSprite(std::move(sprite));
    return image;
}

engine::ImageWidget& Decoration(engine::SceneObject& object, engine::Color color,
                                std::string sprite) {
    auto& image = Image(object, color, std::move(sprite));
    // Without this an icon lying over a button would be hit by the tap in place of the button
    // under it.
    image.SetRaycastTarget(false);
    return image;
}

engine::ImageWidget& Panel(engine::SceneObject& object, engine::Color color, float cornerRadius) {
    auto& image = Image(object, color);
    image.SetCornerRadius(cornerRadius);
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

engine::UiGroup& Group(engine::SceneObject& object, float opacity, bool interactable,
                       bool blocksInput) {
    auto& group = object.AddComponent<engine::UiGroup>();
    group.SetOpacity(opacity);
    group.SetInteractable(interactable);
    group.SetBlocksInput(blocksInput);
    return group;
}

// [SECTION] buttons

namespace {

struct ButtonMeasures {
    float text, icon, edge, gap;  // dp: text size, icon size, padding at each end, icon to word
};

// Sizes that go together are picked as one set, so text, icon and padding shrink in step. Any size
// other than Compact gets the regular set.
ButtonMeasures Measures(ButtonSize size) {
    if (size == ButtonSize::Compact) {
        return {theme::TEXT_BUTTON_COMPACT, theme::ICON_SIZE_COMPACT, 10.0f, 6.0f};
    }
    return {theme::TEXT_BUTTON, theme::ICON_SIZE, theme::MARGIN, 8.0f};
}

}  // namespace

engine::Button& MakeButton(engine::SceneObject& object, std::string label, ButtonStyle style,
                           std::string icon, ButtonSize size) {
    // These starting colours are the Primary style, which is why its case below is empty. Dot
    // replaces only the fill, since it returns before the ink is used.
    engine::Color fill = theme::WARM_ORANGE;
    engine::Color ink = theme::NEAR_BLACK;
    switch (style) {
        case ButtonStyle::Primary:
            break;
        case ButtonStyle::Secondary:
            fill = theme::SAND_LIGHT;
            ink = theme::JUNGLE_GREEN_DARK;
            break;
        case ButtonStyle::OnPanel:
            fill = theme::SAND_DARK;
            ink = theme::JUNGLE_GREEN_DARK;
            break;
        case ButtonStyle::Quiet:
            fill = theme::CLEAR;
            ink = theme::SAND_LIGHT;
            break;
        case ButtonStyle::Dot:
            fill = theme::DOT_INACTIVE;
            break;
    }
    // Half the minimum touch target as corner radius makes a full circle when the object is laid
    // out as a square of that size.
    Panel(object, fill,
          style == ButtonStyle::Dot ? theme::MIN_TOUCH_TARGET * 0.5f : theme::BUTTON_RADIUS);
    auto& button = object.AddComponent<engine::Button>();
    // A dot ends here, so its label, icon and size arguments have no effect.
    if (style == ButtonStyle::Dot) {
        return button;
    }
    const ButtonMeasures m = Measures(size);
    // Without an icon the label starts right after the padding. With one, the compact set gives 10
    // + 24 + 6 = 40 dp.
    float textLeft = m.edge;
    if (!icon.empty()) {
        // The box hangs on the middle of the button's left edge and its offset is measured to the
        // icon's centre, hence the half icon size: 10 + 12 = 22 dp for the compact set.
        Decoration(Box(object, object.Name() + "Icon", {0.0f, 0.5f}, {m.edge + m.icon * 0.5f, 0.0f},
                       {m.icon, m.icon}),
                   ink, std::move(icon));
        textLeft = m.edge + m.icon + m.gap;
    }
    // The label takes the space left over by the icon, so its text is centred in that space and
    // not across the whole button.
    auto& text = Text(
        Stretched(object, object.Name() + "Label", {0, 0}, {1, 1}, {textLeft, 4.0f, m.edge, 4.0f}),
        std::move(label), m.text, ink);
    text.SetBold(true);
    return button;
}

void PointBack(engine::SceneObject& icon) {
    // Sets the angle and does not add to it, so a second call leaves the arrow pointing back.
    icon.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
}

}  // namespace uibuild
