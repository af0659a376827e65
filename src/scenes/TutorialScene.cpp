/*
 * Builds the tutorial scene's object tree and hands it to its controller. The page texts sit in a
 * table; for each row a page is made under a shared area, holding a card with a picture chosen by
 * the row's index, a title and a body text. Below that area lies a bar with dots and two buttons.
 * The controller is created last, because its fields point at pages, buttons and the panel's
 * group, which have to exist first. Apart from wiring those fields and two dot colours, the code
 * here is layout only.
 */
#include <array>
#include <string>

#include "app/TutorialSceneController.h"
#include "engine/Scene.h"
#include "scenes/SceneCatalogue.h"
#include "scenes/Theme.h"
#include "scenes/UiBuild.h"

namespace {

using namespace uibuild;

// One row of the page table. A row's index also selects its picture in Illustrate, so reordering
// rows without reordering the cases there pairs texts with the wrong pictures.
struct PageText {
    // Base of the object names: the page object takes it as is, and its children append "Card",
    // "Picture", "Title" or "Text", so it must differ from row to row.
    const char* name;
    const char* title;
    const char* body;
};

// The opening page, then the three instruction pages.
constexpr std::array<PageText, 4> PAGES{{
    {"TutorialPageWelcome", "Hello, explorer!",
     "A Tyrannosaurus and a Spinosaurus are hiding in your Morvanta cards. Let's learn how to "
     "wake them up."},
    {"TutorialPageCards", "Point at a card",
     "Hold your phone over a Morvanta card so that the whole card is on the screen. The "
     "dinosaur steps out and stands on it."},
    {"TutorialPagePlay", "Play with your dinosaur",
     "Tap Growl, Run or Walk to make it move. Drag one finger sideways to turn it, and pinch "
     "with two fingers to make it bigger or smaller."},
    {"TutorialPagePhoto", "Take a photo",
     "Tap the camera button to take a picture of your dinosaur. Then save it to your gallery "
     "or share it with your family."},
}};

// A small non-tappable chip with an icon and a word, like the buttons the page talks about.
// Three of them side by side fit the picture area on the narrowest phone (296 dp).
void Chip(engine::SceneObject& parent, const std::string& name, const char* word, const char* icon,
          engine::Vector2 anchor, float offset, engine::Color fill, engine::Color ink) {
    // The icon's centre lies at EDGE + ICON / 2 = 17, so it covers 8 to 26 of the chip's 90 units.
    // The label starts 4 further on, at 30, and ends 8 before the right edge, which leaves 52 for
    // the word.
    constexpr float ICON = 18.0f;
    constexpr float EDGE = 8.0f;
    engine::SceneObject& chip = Box(parent, name, anchor, {offset, 0}, {90, 44});
    // The radius is half the height of 44, which makes the ends fully round; change the two
    // together.
    Decoration(chip, fill).SetCornerRadius(22.0f);
    Decoration(Box(chip, name + "Icon", {0.0f, 0.5f}, {EDGE + ICON * 0.5f, 0.0f}, {ICON, ICON}),
               ink, icon);
    Text(Stretched(chip, name + "Label", {0, 0}, {1, 1}, {EDGE + ICON + 4.0f, 0.0f, EDGE, 0.0f}),
         word, theme::TEXT_SMALL, ink)
        .SetBold(true);
}

// What each page shows above its text, drawn from the app's own widgets and icons.
void Illustrate(engine::SceneObject& area, size_t page) {
    // The area's own name goes in front of each child's name, so the pictures of different pages
    // never share object names.
    const std::string prefix = area.Name();
    switch (page) {
        case 0:
            Decoration(Box(area, prefix + "TRex", {0.3f, 0.5f}, {0, 0}, {128, 128}),
                       theme::JUNGLE_GREEN, theme::SILHOUETTE_TREX);
            Decoration(Box(area, prefix + "Spinosaurus", {0.7f, 0.5f}, {0, 0}, {128, 128}),
                       theme::JUNGLE_GREEN, theme::SILHOUETTE_SPINOSAURUS);
            break;
        case 1: {
            engine::SceneObject& card =
                Box(area, prefix + "Card", {0.5f, 0.5f}, {0, 0}, {180, 126});
            Decoration(card, theme::SAND).SetCornerRadius(12.0f);
            Decoration(Box(card, prefix + "CardDinosaur", {0.5f, 0.5f}, {0, 0}, {88, 88}),
                       theme::JUNGLE_GREEN, theme::SILHOUETTE_TREX);
            // Placed on the area's centre like the card, not inside it: at {84, 52} the 48-wide
            // icon reaches 108 across and 76 up, past the card's half size of 90 by 63, so it
            // overhangs the top right corner.
            Decoration(Box(area, prefix + "CardIcon", {0.5f, 0.5f}, {84, 52}, {48, 48}),
                       theme::WARM_ORANGE, theme::ICON_CARD);
            break;
        }
        case 2:
            // Offsets of -100, 0 and 100 with chips 90 wide leave gaps of 10 and span 290 in all,
            // just within the 296 available. A wider chip or a longer word has almost no room to
            // grow.
            Chip(area, prefix + "Growl", "Growl", theme::ICON_GROWL, {0.5f, 0.7f}, -100.0f,
                 theme::WARM_ORANGE, theme::NEAR_BLACK);
            Chip(area, prefix + "Run", "Run", theme::ICON_RUN, {0.5f, 0.7f}, 0.0f, theme::SAND,
                 theme::JUNGLE_GREEN_DARK);
            Chip(area, prefix + "Walk", "Walk", theme::ICON_WALK, {0.5f, 0.7f}, 100.0f, theme::SAND,
                 theme::JUNGLE_GREEN_DARK);
            Decoration(Box(area, prefix + "Touch", {0.5f, 0.25f}, {0, 0}, {64, 64}),
                       theme::JUNGLE_GREEN, theme::ICON_TOUCH);
            break;
        // Reached by index 3, the photo page. A row added to PAGES would land here too and repeat
        // this picture until it gets a case of its own.
        default:
            Decoration(Box(area, prefix + "Camera", {0.5f, 0.62f}, {0, 0}, {88, 88}),
                       theme::WARM_ORANGE, theme::ICON_CAMERA)
                .SetCornerRadius(44.0f);
            Chip(area, prefix + "Save", "Save", theme::ICON_SAVE, {0.5f, 0.18f}, -56.0f,
                 theme::WARM_ORANGE, theme::NEAR_BLACK);
            Chip(area, prefix + "Share", "Share", theme::ICON_SHARE, {0.5f, 0.18f}, 56.0f,
                 theme::WARM_ORANGE, theme::NEAR_BLACK);
            break;
    }
}

// One page: a light card with a picture, a title and a short text. Page 0 fills the pages'
// area; the others are parked above it, as the controller parks the pages it does not show.
engine::RectTransform& Page(engine::SceneObject& pages, size_t index) {
    const PageText& text = PAGES[index];
    engine::SceneObject& page = Stretched(pages, text.name, {0, 0}, {1, 1});
    auto& rect = *page.GetComponent<engine::RectTransform>();
    if (index > 0) {
        // Page 1 gets anchors {1, 1} to {2, 2}, page 2 {2, 1} to {3, 2}: each is one full area up
        // and also its index in widths to the right, so parked pages don't overlap. The maximum is
        // set first because the page starts at {0, 0} to {1, 1}, and moving the minimum first
        // would carry it past the maximum for page 2 onwards.
        float f = static_cast<float>(index);
        rect.SetAnchorMax({f + 1.0f, 2.0f});
        rect.SetAnchorMin({f, 1.0f});
    }
    const std::string name = text.name;
    engine::SceneObject& card = Stretched(page, name + "Card", {0, 0}, {1, 1},
                                          {theme::MARGIN, 8.0f, theme::MARGIN, theme::MARGIN});
    Panel(card, theme::SAND_LIGHT);
    // Made for an upright screen (the scene asks for portrait); on a lying one (a browser that
    // cannot turn its page) the picture takes the card's left part, the words its right part.
    constexpr ShapePlacement::Shape LYING = ShapePlacement::Shape::Lying;
    constexpr float SPLIT = 0.45f;
    // Upright, the card is divided by height: text up to 0.41, title up to 0.57, picture above.
    // Neighbouring blocks share these fractions, so a change to one needs the same change in the
    // next. Lying, the shared edges are SPLIT across and 0.62 between title and text.
    engine::SceneObject& picture =
        Stretched(card, name + "Picture", {0.0f, 0.57f}, {1.0f, 1.0f}, {16, 8, 16, 16});
    Illustrate(picture, index);
    PlaceWhen(picture, LYING).SetStretched({0.0f, 0.0f}, {SPLIT, 1.0f}, {16, 16, 8, 16});
    engine::SceneObject& title =
        Stretched(card, name + "Title", {0.0f, 0.41f}, {1.0f, 0.57f}, {20, 0, 20, 0});
    Text(title, text.title, theme::TEXT_HEADING, theme::JUNGLE_GREEN_DARK).SetBold(true);
    PlaceWhen(title, LYING).SetStretched({SPLIT, 0.62f}, {1.0f, 1.0f}, {12, 0, 20, 16});
    engine::SceneObject& words =
        Stretched(card, name + "Text", {0.0f, 0.0f}, {1.0f, 0.41f}, {20, 16, 20, 8});
    // Top alignment keeps a short text close under its title instead of leaving a gap that varies
    // with its length.
    Text(words, text.body, theme::TEXT_BODY, theme::NEAR_BLACK)
        .SetVerticalAlign(engine::TextVerticalAlign::Top);
    PlaceWhen(words, LYING).SetStretched({SPLIT, 0.0f}, {1.0f, 0.62f}, {12, 16, 20, 8});
    return rect;
}

// Used both as the pages' bottom inset and as the bar's height, so the two meet exactly. From the
// top it is spent as 8 of space, 48 of dots, a gap of 4, 56 of buttons and 12 of space.
constexpr float BAR_HEIGHT = 128.0f;
constexpr float DOT = theme::MIN_TOUCH_TARGET;
constexpr float DOT_GAP = 12.0f;

}  // namespace

void BuildTutorialScene(engine::Scene& scene) {
    engine::SceneObject& canvas = Canvas(scene, "TutorialCanvas");
    engine::SceneObject& panel = Stretched(canvas, "TutorialPanel", {0, 0}, {1, 1});
    // The group sits on the panel that holds background, pages and bar, so it covers the whole
    // tutorial.
    auto& wholePanel = Group(panel);
    Image(Stretched(panel, "TutorialBackground", {0, 0}, {1, 1}), theme::JUNGLE_GREEN);

    // The pages share the space above the button bar.
    engine::SceneObject& pages =
        Stretched(panel, "TutorialPages", {0, 0}, {1, 1}, {0, BAR_HEIGHT, 0, 0});
    // Filled in PAGES order, so index 0 is the page that starts in view and the rest are the
    // parked ones.
    std::vector<engine::Ref<engine::RectTransform>> allInOne;
    for (size_t i = 0; i < PAGES.size(); ++i) {
        allInOne.emplace_back(&Page(pages, i));
    }

    // The bar along the bottom: the page dots above, Skip and Next below.
    engine::SceneObject& bar =
        Stretched(panel, "TutorialButtonBar", {0, 0}, {1, 0}, {0, 0, 0, -BAR_HEIGHT});
    // The row is 3 * 48 + 2 * 12 = 168 wide, and the dots' centres fall at 24, 84 and 144 from its
    // left edge.
    engine::SceneObject& dots = Box(bar, "TutorialDots", {0.5f, 1.0f}, {0.0f, -8.0f - DOT * 0.5f},
                                    {3 * DOT + 2 * DOT_GAP, DOT});
    std::array<engine::Button*, 3> dotButtons{};
    // Three dots stand against four pages, and this count is not tied to PAGES: a new page brings
    // no dot, and the controller has one named field for each.
    for (int i = 0; i < 3; ++i) {
        float x = DOT * 0.5f + static_cast<float>(i) * (DOT + DOT_GAP);
        dotButtons[static_cast<size_t>(i)] =
            &MakeButton(Box(dots, "TutorialDot" + std::to_string(i + 1) + "Button", {0.0f, 0.5f},
                            {x, 0.0f}, {DOT, DOT}),
                        "", ButtonStyle::Dot);
    }
    // The centre is inset by the margin plus 64, half the button's width, so its outer edge stays
    // 16 from the screen's side; Next mirrors this with a negative offset.
    auto& skip = MakeButton(Box(bar, "TutorialSkipButton", {0.0f, 0.0f},
                                {theme::MARGIN + 64.0f, 12.0f + theme::TOUCH_TARGET * 0.5f},
                                {128.0f, theme::TOUCH_TARGET}),
                            "Skip", ButtonStyle::Quiet, theme::ICON_SKIP);
    auto& next = MakeButton(Box(bar, "TutorialNextButton", {1.0f, 0.0f},
                                {-theme::MARGIN - 64.0f, 12.0f + theme::TOUCH_TARGET * 0.5f},
                                {128.0f, theme::TOUCH_TARGET}),
                            "Next", ButtonStyle::Primary, theme::ICON_ARROW_NEXT);

    auto& controller =
        scene.CreateObject("TutorialSceneController").AddComponent<TutorialSceneController>();
    // The list is moved, so allInOne must not be read after this line.
    controller.AllInOne = std::move(allInOne);
    controller._skipBTN = &skip;
    controller._firstBTN = dotButtons[0];
    controller._secondsBTN = dotButtons[1];
    controller._thirdBTN = dotButtons[2];
    controller._nextBTN = &next;
    // The controller receives the whole bar here, dots included, not just the two lower buttons.
    controller._contentBTN = bar.GetComponent<engine::RectTransform>();
    controller._wholePanel = &wholePanel;
    controller.presetActive = theme::DOT_ACTIVE;
    controller.presetNotActive = theme::DOT_INACTIVE;
}
