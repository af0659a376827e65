/*
 * Builds a bottom sheet out of scene objects in one pass. Small helpers create and dress the child
 * objects, and ShowServiceSheet stacks them in a panel whose height it works out beforehand from
 * the number of rows. Rows are placed upwards from the panel's lower edge while the title hangs
 * from its upper edge, so the height formula and the running offset have to agree. No state is
 * kept here: afterwards the sheet acts through the callbacks attached to its buttons.
 */
#include "services/ServiceSheet.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ImageWidget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"

namespace services {

namespace {

// The sheet's look: the app's palette (sand panel, near-black text, warm orange buttons).
constexpr engine::Color SHEET_BACKDROP{0.0f, 0.0f, 0.0f, 0.45f};
constexpr engine::Color SHEET_PANEL{0.99f, 0.97f, 0.91f, 1.0f};
constexpr engine::Color SHEET_INK{0.11f, 0.11f, 0.10f, 1.0f};
constexpr engine::Color SHEET_CHOICE{0.95f, 0.55f, 0.18f, 1.0f};
constexpr engine::Color SHEET_CANCEL{0.84f, 0.76f, 0.60f, 1.0f};
constexpr float ROW = 56.0f;  // button height, dp (touch targets of at least 48)
constexpr float GAP = 8.0f;
constexpr float MARGIN = 16.0f;
constexpr float TITLE = 56.0f;

// `margins` are insets from the anchors in the order left, bottom, right, top. A negative one
// reaches past its anchor, which gives a child anchored to a single line its height: bottom 16 and
// top -72 on the lower edge make a strip from 16 to 72.
engine::SceneObject& Rect(engine::SceneObject& parent, std::string name, engine::Vector2 anchorMin,
                          engine::Vector2 anchorMax, engine::Vector4 margins) {
    engine::SceneObject& child = parent.CreateChild(std::move(name));
    child.AddComponent<engine::RectTransform>().SetStretched(anchorMin, anchorMax, margins);
    return child;
}

engine::TextLabel& Label(engine::SceneObject& object, std::string text, float size, bool bold) {
    auto& label = object.AddComponent<engine::TextLabel>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetColor(SHEET_INK);
    label.SetBold(bold);
    return label;
}

// `bottom` is the distance from the panel's lower edge to the button's. The returned Button has no
// listener yet; the caller attaches one.
engine::Button& SheetButton(engine::SceneObject& panel, const std::string& name, std::string text,
                            engine::Color fill, float bottom) {
    engine::SceneObject& object =
        Rect(panel, name, {0.0f, 0.0f}, {1.0f, 0.0f}, {MARGIN, bottom, MARGIN, -(bottom + ROW)});
    auto& image = object.AddComponent<engine::ImageWidget>();
    image.SetColor(fill);
    image.SetCornerRadius(ROW * 0.5f);
    auto& button = object.AddComponent<engine::Button>();
    Label(Rect(object, name + "Label", {0, 0}, {1, 1}, {MARGIN, 4.0f, MARGIN, 4.0f}),
          std::move(text), 20.0f, true);
    return button;
}

}  // namespace

engine::SceneObject& ShowServiceSheet(engine::Engine& engine, const SheetContent& content,
                                      std::function<void()> cancel) {
    const std::string& prefix = content.prefix;
    engine::SceneObject& canvas = engine.CreateObject(prefix + "Canvas");
    canvas.AddComponent<engine::RectTransform>().SetStretched({0, 0}, {1, 1});
    canvas.AddComponent<engine::CanvasScaler>();
    canvas.AddComponent<engine::UiGroup>();
    auto& backdrop = Rect(canvas, prefix + "Backdrop", {0, 0}, {1, 1}, {0, 0, 0, 0});
    backdrop.AddComponent<engine::ImageWidget>().SetColor(SHEET_BACKDROP);
    backdrop.AddComponent<engine::Button>().OnClick().AddListener(
        engine::Action::Callable(cancel, "close the sheet"));

    // The message takes up a row just as a choice does. The fixed parts add up to 152, so three
    // choices and no message give 152 + 3 * 64 = 344. A change to the offsets below must be
    // matched in this sum, or the top row no longer ends where the title begins.
    const size_t rows = content.choices.size() + (content.message.empty() ? 0 : 1);
    const float height =
        MARGIN + TITLE + static_cast<float>(rows) * (ROW + GAP) + GAP + ROW + MARGIN;
    engine::SceneObject& panel = Rect(canvas, prefix + "Panel", {0.0f, 0.0f}, {1.0f, 0.0f},
                                      {8.0f, 8.0f, 8.0f, -(8.0f + height)});
    auto& panelImage = panel.AddComponent<engine::ImageWidget>();
    panelImage.SetColor(SHEET_PANEL);
    panelImage.SetCornerRadius(20.0f);
    auto& panelButton = panel.AddComponent<engine::Button>();  // taps on the panel stay there
    panelButton.SetInteractable(false);
    Label(Rect(panel, prefix + "Title", {0.0f, 1.0f}, {1.0f, 1.0f},
               {MARGIN, -(MARGIN + TITLE), MARGIN, MARGIN}),
          content.title, 24.0f, true);

    float bottom = MARGIN;
    SheetButton(panel, prefix + "CancelButton", content.cancelText, SHEET_CANCEL, bottom)
        .OnClick()
        .AddListener(engine::Action::Callable(cancel, "cancel the sheet"));
    // Cancel stands at 16 to 72 and the doubled gap sets it apart, so the lowest choice starts at
    // 88.
    bottom += ROW + GAP * 2.0f;
    // The first choice at the top, under the title.
    for (size_t i = content.choices.size(); i-- > 0;) {
        // Rows grow upwards, so the list is walked from its last entry. Testing the index before
        // the decrement ends the loop at once when there are no choices.
        const SheetChoice& choice = content.choices[i];
        SheetButton(panel, choice.objectName, choice.text, SHEET_CHOICE, bottom)
            .OnClick()
            .AddListener(engine::Action::Callable(choice.chosen, choice.objectName));
        bottom += ROW + GAP;
    }
    // `bottom` is now above the highest choice, which puts the message directly under the title.
    if (!content.message.empty()) {
        Label(Rect(panel, prefix + "Message", {0.0f, 0.0f}, {1.0f, 0.0f},
                   {MARGIN, bottom, MARGIN, -(bottom + ROW)}),
              content.message, 18.0f, false);
    }
    return canvas;
}

}  // namespace services
