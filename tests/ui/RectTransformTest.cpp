/*
 * Checks how anchors, offsets and scale become a screen rectangle, and how pivot, rotation and
 * aspect ratio change it. Two tables feed parameterised tests that build an element, set its four
 * layout values and compare ScreenRect with the rectangle in the row. Anchors and offsets count
 * upwards from the parent's bottom left, while screen rectangles count downwards from the top
 * left, so y values are flipped between the two. The cache test changes one input after another on
 * the same tree, so its expectations build on the edits before them.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/SceneObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "ui/UiTestScene.h"

namespace {

using engine::Rect;
using engine::Vector2;

// The tolerance of 0.001 pixel absorbs float rounding in the anchor and scale products.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// [SECTION] the layout table: parent rectangle, anchors, offsets, canvas scale -> rectangle

struct LayoutCase {
    const char* name;
    Rect parent;  // screen pixels, top-left origin
    float scale;  // editor pixels to screen pixels
    Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
    Rect expected;
    // gtest finds this by argument-dependent lookup and prints the case's name in messages instead
    // of the struct's bytes.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// Left is parent.x + anchorMin.x * parent.width + offsetMin.x * scale; the top is measured up from
// the parent's bottom edge with anchorMax.y and offsetMax.y. BottomBarScaled: 96 * 2 = 192 high,
// so y is 2000 - 192 = 1808. InsideAnOffsetParent: left 100 + 0.25 * 400 = 200, bottom 300 + 200 -
// 0.5 * 200 = 400, top 300 + 10 = 310, height 90.
const LayoutCase kLayoutCases[] = {
    {"CentredBox",
     {0, 0, 1000, 2000},
     1.0f,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {-50, -25},
     {50, 25},
     {450, 975, 100, 50}},
    {"StretchedWithMargins",
     {0, 0, 1000, 2000},
     1.0f,
     {0, 0},
     {1, 1},
     {10, 20},
     {-30, -40},
     {10, 40, 960, 1940}},
    {"BottomBarScaled",
     {0, 0, 1000, 2000},
     2.0f,
     {0, 0},
     {1, 0},
     {0, 0},
     {0, 96},
     {0, 1808, 1000, 192}},
    {"TopRightCornerBox",
     {0, 0, 1000, 2000},
     2.5f,
     {1, 1},
     {1, 1},
     {-40, -20},
     {0, 0},
     {900, 0, 100, 50}},
    {"InsideAnOffsetParent",
     {100, 300, 400, 200},
     1.0f,
     {0.25f, 0.5f},
     {0.75f, 1.0f},
     {0, 0},
     {0, -10},
     {200, 310, 200, 90}},
    {"PageParkedAboveAndRight",
     {0, 0, 1000, 2000},
     1.0f,
     {3, 1},
     {4, 2},
     {0, 0},
     {0, 0},
     {3000, -2000, 1000, 2000}},
    {"PanelParkedLeft",
     {0, 0, 1000, 2000},
     1.0f,
     {-1, 0},
     {0, 1},
     {0, 0},
     {0, 0},
     {-1000, 0, 1000, 2000}},
    {"PanelBeyondUpperRight",
     {0, 0, 1000, 2000},
     1.0f,
     {1, 1},
     {2, 2},
     {0, 0},
     {0, 0},
     {1000, -2000, 1000, 2000}},
    // Between the two calls that move a panel, min lies above max: the rectangle turns inside
    // out (negative size) and covers nothing.
    {"MinAboveMax",
     {0, 0, 1000, 2000},
     1.0f,
     {1, 1},
     {0, 0},
     {0, 0},
     {0, 0},
     {1000, 2000, -1000, -2000}},
};

class RectLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, GivesTheScreenRectangle) {
    const LayoutCase& c = GetParam();
    UiTestScene ui;
    ui.canvas->GetComponent<engine::CanvasScaler>()->SetFixedScale(1.0f);
    engine::SceneObject& parent = ui.Element(*ui.canvas, "Parent", c.parent);
    engine::SceneObject& child = parent.CreateChild("Child");
    // The child has a scaler of its own, so c.scale multiplies its offsets while the parent's
    // rectangle stays in screen pixels.
    child.AddComponent<engine::CanvasScaler>().SetFixedScale(c.scale);
    auto& rect = child.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(c.anchorMin);
    rect.SetAnchorMax(c.anchorMax);
    rect.SetOffsetMin(c.offsetMin);
    rect.SetOffsetMax(c.offsetMax);
    // Stored as given, unclamped.
    EXPECT_EQ(rect.AnchorMin(), c.anchorMin);
    EXPECT_EQ(rect.AnchorMax(), c.anchorMax);
    ExpectRect(rect.ScreenRect(), c.expected);
    EXPECT_FLOAT_EQ(rect.UiScale(), c.scale);
}

// The case name becomes part of the test name, so gtest needs it to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, RectLayout, testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the cache follows every change the layout depends on

TEST(RectLayoutCache, FollowsOrientationParentEditsScaleAndReparenting) {
    UiTestScene ui(1000, 2000);
    engine::SceneObject& panel = ui.canvas->CreateChild("Panel");
    auto& panelRect = panel.AddComponent<engine::RectTransform>();
    panelRect.SetStretched({0, 0}, {1, 1});
    engine::SceneObject& bar = panel.CreateChild("Bar");
    auto& barRect = bar.AddComponent<engine::RectTransform>();
    // Both vertical anchors sit on the panel's bottom edge, so the top margin of -100 pushes the
    // upper edge out and makes the bar 100 high.
    barRect.SetStretched({0, 0}, {1, 0}, {0, 0, 0, -100});
    ui.Step();
    ExpectRect(barRect.ScreenRect(), {0, 1900, 1000, 100});

    // A turn of the screen lays everything out again.
    ui.engine->GetScreen().RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
    // No Step comes between the turn and this read, so ScreenRect has to notice the change itself.
    // The screen is now 2000 x 1000 and the bar starts at 1000 - 100 = 900.
    ExpectRect(barRect.ScreenRect(), {0, 900, 2000, 100});
    ui.engine->GetScreen().RequestOrientation(engine::ScreenOrientation::Portrait);
    ExpectRect(barRect.ScreenRect(), {0, 1900, 1000, 100});

    // An edit of an element above reaches the elements below it.
    panelRect.SetAnchorMax({0.5f, 0.5f});
    // The panel now fills the lower left quarter, 500 x 1000. Its bottom edge has not moved, so
    // just the bar's width changes.
    ExpectRect(barRect.ScreenRect(), {0, 1900, 500, 100});

    // So does a change of the canvas scale.
    ui.canvas->GetComponent<engine::CanvasScaler>()->SetFixedScale(2.0f);
    // Scale acts on the offset part: 100 * 2 = 200 high, hence y 2000 - 200. The width comes from
    // anchors and stays 500.
    ExpectRect(barRect.ScreenRect(), {0, 1800, 500, 200});

    // And a move to another parent.
    bar.SetParent(ui.canvas);
    // The width follows the canvas again, and the scale of 2 set above still applies.
    ExpectRect(barRect.ScreenRect(), {0, 1800, 1000, 200});

    // A layout pass sees the same as ScreenRect.
    ui.Step();
    // Without this flag the test would pass unchecked if the layout pass had left the bar out.
    bool found = false;
    for (const engine::UiElement& e : ui.ui->Layout().Elements()) {
        if (e.rect.Get() == &barRect) {
            found = true;
            ExpectRect(e.screenRect, {0, 1800, 1000, 200});
        }
    }
    EXPECT_TRUE(found);
}

// [SECTION] pivot, anchored position, rotation

TEST(RectPivot, AnchoredPositionAndSizeKeepThePivot) {
    UiTestScene ui(1000, 2000);
    auto& rect = ui.canvas->CreateChild("Box").AddComponent<engine::RectTransform>();
    rect.SetAnchoredBox({0.5f, 0.5f}, {0, 0}, {200, 100});
    rect.SetPivot({0.0f, 1.0f});  // top-left corner: the rectangle stays in place
    ExpectRect(rect.ScreenRect(), {400, 950, 200, 100});
    // The new pivot lies 100 left of the centre and 50 above it. The anchored position counts y
    // upwards, hence +50, while PivotPoint is in screen pixels with y down.
    EXPECT_EQ(rect.AnchoredPosition(), Vector2(-100, 50));
    EXPECT_EQ(rect.PivotPoint(), Vector2(400, 950));

    rect.SetAnchoredPosition({0, 0});  // the top-left corner onto the screen's centre
    ExpectRect(rect.ScreenRect(), {500, 1000, 200, 100});
    rect.SetSizeDelta({50, 40});  // shrinks towards the pivot
    ExpectRect(rect.ScreenRect(), {500, 1000, 50, 40});
}

TEST(RectPivot, ATurnedElementIsHitWhereItIsDrawn) {
    UiTestScene ui(1000, 2000);
    engine::SceneObject& o = ui.canvas->CreateChild("Needle");
    auto& rect = o.AddComponent<engine::RectTransform>();
    // Spans x 300 to 700 and y 990 to 1010, so the first point below lies on it and the second
    // well above it.
    rect.SetAnchoredBox({0.5f, 0.5f}, {0, 0}, {400, 20});  // a horizontal needle
    EXPECT_TRUE(rect.ContainsScreenPoint({690, 1000}));
    EXPECT_FALSE(rect.ContainsScreenPoint({500, 810}));

    // Turned about its middle, it spans x 490 to 510 and y 800 to 1200.
    o.GetTransform().Rotate({0, 0, 1}, 90.0f);  // now upright on screen
    EXPECT_NEAR(rect.RotationDegrees(), 90.0f, 1e-3f);
    EXPECT_FALSE(rect.ContainsScreenPoint({690, 1000}));
    EXPECT_TRUE(rect.ContainsScreenPoint({500, 810}));
    EXPECT_TRUE(rect.ContainsScreenPoint({500, 1190}));

    // A turn about a pivot at the left end swings the needle upwards (counter-clockwise).
    rect.SetPivot({0.0f, 0.5f});
    // The pivot is at (300, 1000) and the 90 degree turn is still in force, so the needle covers y
    // 600 to 1000.
    EXPECT_TRUE(rect.ContainsScreenPoint({300, 690}));
    EXPECT_FALSE(rect.ContainsScreenPoint({300, 1310}));
}

// [SECTION] aspect-ratio fitter

struct FitCase {
    const char* name;
    engine::AspectMode mode;
    float ratio;
    Vector2 anchorMin, anchorMax, offsetMin, offsetMax;
    Rect expected;  // inside a 1000 x 2000 screen
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

// Ratio is width / height. The middle rows start from a 600 x 200 box around (500, 1000):
// WidthControlsHeight gives 600 / 2 = 300 high, HeightControlsWidth gives 200 * 0.5 = 100 wide.
// FitInParentWide is limited by the width, 1000 / 2 = 500 high; FitInParentTall by the height,
// 2000 * 0.25 = 500 wide. EnvelopeParent must cover the screen, so it takes 2000 x 2000 and sticks
// out 500 on either side.
const FitCase kFitCases[] = {
    {"NoneKeepsAnchored",
     engine::AspectMode::None,
     2.0f,
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {0, 0, 1000, 2000}},
    {"WidthControlsHeight",
     engine::AspectMode::WidthControlsHeight,
     2.0f,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {-300, -100},
     {300, 100},
     {200, 850, 600, 300}},
    {"HeightControlsWidth",
     engine::AspectMode::HeightControlsWidth,
     0.5f,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {-300, -100},
     {300, 100},
     {450, 900, 100, 200}},
    {"FitInParentWide",
     engine::AspectMode::FitInParent,
     2.0f,
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {0, 750, 1000, 500}},
    {"FitInParentTall",
     engine::AspectMode::FitInParent,
     0.25f,
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {250, 0, 500, 2000}},
    {"EnvelopeParent",
     engine::AspectMode::EnvelopeParent,
     1.0f,
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {-500, 0, 2000, 2000}},
    {"ZeroRatioLeavesAnchored",
     engine::AspectMode::FitInParent,
     0.0f,
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {0, 0, 1000, 2000}},
};

class RectFit : public testing::TestWithParam<FitCase> {};

TEST_P(RectFit, ShapesTheRectangle) {
    const FitCase& c = GetParam();
    UiTestScene ui(1000, 2000);
    engine::SceneObject& o = ui.canvas->CreateChild("Picture");
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(c.anchorMin);
    rect.SetAnchorMax(c.anchorMax);
    rect.SetOffsetMin(c.offsetMin);
    rect.SetOffsetMax(c.offsetMax);
    Rect before = rect.ScreenRect();
    auto& fitter = o.AddComponent<engine::AspectRatioFitter>();
    fitter.SetMode(c.mode);
    fitter.SetAspectRatio(c.ratio);
    ExpectRect(rect.ScreenRect(), c.expected);
    // Removing the fitter has to bring back the plain rectangle, so its shaping must not lose the
    // anchors and offsets set above.
    ui.engine->Destroy(fitter);
    ui.Step();
    ExpectRect(rect.ScreenRect(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, RectFit, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
