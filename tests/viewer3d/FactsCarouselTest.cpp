/*
 * Checks the facts carousel at three levels: a small hand-wired object tree, the real 3D page
 * driven by taps, and the text of the lists themselves. The table-driven test fires the arrows'
 * click events in a scripted order and compares index and label after each press. The page tests
 * launch a fresh harness, open the 3D scene and read the controller's lists, so expected texts
 * come from the same source the page uses. Only the last test pins literal wording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "viewer3d/Viewer3dTestKit.h"

// The facts carousel: paging with wrap-round at both ends, on a carousel of its own and on the
// 3D page, and the two built-in fact lists.

namespace {

using namespace viewer3dtest;

// [SECTION] paging

struct CarouselCase {
    const char* name;
    int factCount;
    // Each call adds one more listener to both arrows, so this is also the number of facts one
    // press moves.
    int initializeCalls;
    const char* presses;       // 'L' the left arrow, 'R' the right one
    std::vector<int> indices;  // the fact shown after each press
};

void PrintTo(const CarouselCase& c, std::ostream* os) {
    *os << c.name;
}

// Paging starts at index 0 and wraps by the list's length. With 13 facts and two Initialize calls,
// "RRLLL" goes 0, 2, 4, 2, 0 and then 11, because two steps left of 0 pass through 12.
const CarouselCase kCarousel[] = {
    {"LeftFromTheFirstShowsTheLastThenRightTheFirst", 13, 1, "LR", {12, 0}},
    {"TwelveRightsShowTheLastTheThirteenthTheFirst",
     13,
     1,
     "RRRRRRRRRRRRR",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
    {"OneFactStaysShownEitherWay", 1, 1, "LRRL", {0, 0, 0, 0}},
    {"TwoFactsToggle", 2, 1, "RRL", {1, 0, 1}},
    {"ASecondInitializeMovesTwoFactsAPress", 13, 2, "RRLLL", {2, 4, 2, 0, 11}},
    // No fact to show: the label is emptied and the arrows do nothing (no index outside the list).
    {"AnEmptyListEmptiesTheLabelAndTheArrowsDoNothing", 0, 1, "LRRL", {0, 0, 0, 0}},
};

// Gives each case a fresh carousel with its own buttons and label, leaving Initialize to the test
// so that the state before it can be checked too.
class FactsCarousel : public testing::TestWithParam<CarouselCase> {
protected:
    void SetUp() override {
        _h = Launched();
        engine::SceneObject& root = _h->GetEngine().CreateObject("TestCarousel");
        _carousel = &root.AddComponent<FactsViewController>();
        _left = &root.CreateChild("TestLeft").AddComponent<engine::Button>();
        _right = &root.CreateChild("TestRight").AddComponent<engine::Button>();
        _label = &root.CreateChild("TestText").AddComponent<engine::TextLabel>();
        // Text that no case expects: the empty-list case wants an empty label, and would pass
        // without Initialize writing anything if the label started out empty.
        _label->SetText("set in the scene");
        // The buttons have to be in place before Initialize, which adds its listeners to them.
        _carousel->_leftButton._button = _left;
        _carousel->_rightButton._button = _right;
        _carousel->_infoText = _label;
    }

    // The pointers below refer to components created in this harness's engine, so they are usable
    // only while it lives.
    std::unique_ptr<HeadlessHarness> _h;
    FactsViewController* _carousel = nullptr;
    engine::Button* _left = nullptr;
    engine::Button* _right = nullptr;
    engine::TextLabel* _label = nullptr;
};

TEST_P(FactsCarousel, PagesWithWrapRound) {
    const CarouselCase& c = GetParam();
    // The carousel reads this very list on later presses, so it must stay alive and unchanged
    // until the last check.
    std::vector<std::string> facts;
    for (int i = 0; i < c.factCount; ++i) {
        facts.push_back("fact number " + std::to_string(i));
    }
    // An empty list gives an empty string for any index. Otherwise at() throws on an index outside
    // the list, so a wrong table entry fails the test rather than reading stray memory.
    auto shown = [&](int index) { return facts.empty() ? std::string() : facts.at(index); };

    EXPECT_EQ(_left->OnClick().ListenerCount(), 0u) << "no listener before Initialize";
    for (int i = 0; i < c.initializeCalls; ++i) {
        _carousel->Initialize(facts);
    }
    EXPECT_EQ(_left->OnClick().ListenerCount(), static_cast<size_t>(c.initializeCalls));
    EXPECT_EQ(_right->OnClick().ListenerCount(), static_cast<size_t>(c.initializeCalls));
    EXPECT_EQ(_carousel->CurrentIndex(), 0);
    EXPECT_EQ(_label->Text(), shown(0));

    // Stops the test on a mismatch, since the loop below uses the press number to index the
    // expected values.
    ASSERT_EQ(std::string(c.presses).size(), c.indices.size());
    for (size_t i = 0; c.presses[i]; ++i) {
        (c.presses[i] == 'L' ? _left : _right)->OnClick().Invoke();
        SCOPED_TRACE(testing::Message() << "press " << i + 1 << " (" << c.presses[i] << ")");
        EXPECT_EQ(_carousel->CurrentIndex(), c.indices[i]);
        EXPECT_EQ(_label->Text(), shown(c.indices[i]));
    }
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// characters GoogleTest accepts, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, FactsCarousel, testing::ValuesIn(kCarousel),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FactsCarouselList, ShowsTheCallersListItselfNotACopy) {
    auto h = Launched();
    engine::SceneObject& root = h->GetEngine().CreateObject("TestCarousel");
    auto& carousel = root.AddComponent<FactsViewController>();
    carousel._leftButton._button = &root.CreateChild("TestLeft").AddComponent<engine::Button>();
    carousel._rightButton._button = &root.CreateChild("TestRight").AddComponent<engine::Button>();
    auto& label = root.CreateChild("TestText").AddComponent<engine::TextLabel>();
    carousel._infoText = &label;
    std::vector<std::string> facts{"first", "second"};
    carousel.Initialize(facts);
    // Changed after Initialize but before the entry is first shown: a carousel holding its own
    // copy would still show "second".
    facts[1] = "second, corrected";
    carousel.OnRight();
    EXPECT_EQ(label.Text(), "second, corrected");
}

// [SECTION] on the 3D page

TEST(FactsCarouselOnThePage, ArrowsTappedPageThroughTheChosenDinosaursFacts) {
    // Each choice launches its own app, so neither the page nor the carousel's position carries
    // over.
    for (Menu choice : {Menu::ModelOne, Menu::ModelTwo}) {
        SCOPED_TRACE(MenuName(choice));
        auto h = Launched();
        OpenThroughMenu(*h, choice);
        Mode3DSceneController& controller = Controller(*h);
        const auto& facts =
            choice == Menu::ModelOne ? controller.TRexFacts() : controller.SpinosaurusFacts();
        auto& label = *h->FindComponent<engine::TextLabel>("Mode3DFactText");
        // The first press goes left from entry 0, so it tests the wrap to entry 12, the last of
        // thirteen; the next press wraps back.
        ASSERT_TRUE(h->TapObject("Mode3DFactsLeftButton"));
        EXPECT_EQ(label.Text(), facts[12]);
        ASSERT_TRUE(h->TapObject("Mode3DFactsRightButton"));
        EXPECT_EQ(label.Text(), facts[0]);
        ASSERT_TRUE(h->TapObject("Mode3DFactsRightButton"));
        EXPECT_EQ(label.Text(), facts[1]);
    }
}

// The label must take the longest fact of either list in at most three lines of body text on the
// narrowest landscape phone (640 dp wide), measured without the renderer and generously: 0.55 em
// a character (the app's fonts for young readers run wide), 15 % lost to breaking at word ends,
// and the reading font's own line height of about 1.6 em.
TEST(FactsCarouselOnThePage, TheLabelHoldsTheLongestFactInThreeLinesOnTheSmallestPhone) {
    HeadlessHarness::Options options;
    // Given in portrait; the page turns to landscape, where the 1280 px side at 320 dpi makes the
    // 640 dp width.
    options.screenWidth = 720;
    options.screenHeight = 1280;
    options.screenDpi = 320.0f;
    auto h = Launched(options);
    OpenDirectly(*h, Menu::Default);
    Mode3DSceneController& controller = Controller(*h);
    size_t longest = 0;
    for (const auto* list : {&controller.TRexFacts(), &controller.SpinosaurusFacts()}) {
        for (const std::string& fact : *list) {
            // size() counts bytes, so a curly quote counts as three, which can only make the
            // estimate longer.
            longest = std::max(longest, fact.size());
        }
    }
    auto* label = h->FindComponent<engine::TextLabel>("Mode3DFactText");
    auto* rect = h->FindComponent<engine::RectTransform>("Mode3DFactText");
    ASSERT_TRUE(label && rect);
    // Keeps the fit from being reached by shrinking the text, as a smaller font would pass both
    // checks below more easily.
    EXPECT_GE(label->FontSize(), 18.0f);
    // Pixels per dp, here 320 / 160 = 2.
    float dp = options.screenDpi / 160.0f;
    float width = rect->ScreenRect().width / dp;
    float height = rect->ScreenRect().height / dp;
    // For example, 70 characters at size 18 need 70 × 0.55 × 18 × 1.15 ≈ 797 dp, which in a label
    // 400 dp wide is 1.99, rounded up to 2 lines.
    float lines =
        std::ceil(static_cast<float>(longest) * 0.55f * label->FontSize() * 1.15f / width);
    EXPECT_LE(lines, 3.0f) << "label " << width << " dp wide for " << longest << " characters";
    // Uses the estimated line count, not the limit of three: two lines at size 18 need 57.6 dp.
    EXPECT_GE(height, lines * 1.6f * label->FontSize()) << "label " << height << " dp high";
}

// [SECTION] the two lists

bool Ascii(const std::string& text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and pass as
    // ASCII. An empty text counts as ASCII, so callers check for emptiness separately.
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

TEST(FactLists, ThirteenEachCurlyQuotesOnlyInTheFirstEntry) {
    auto h = Launched();
    OpenDirectly(*h, Menu::Default);
    Mode3DSceneController& controller = Controller(*h);
    const auto& tRex = controller.TRexFacts();
    const auto& spinosaurus = controller.SpinosaurusFacts();
    // Both sizes are asserted first because the checks below index up to entry 12.
    ASSERT_EQ(tRex.size(), 13u);
    ASSERT_EQ(spinosaurus.size(), 13u);
    // U+2018 and U+2019 in UTF-8.
    EXPECT_EQ(tRex[0],
              "\xE2\x80\x98Tyrannosaurus\xE2\x80\x99 comes from the Greek words meaning "
              "\xE2\x80\x98tyrant lizard\xE2\x80\x99");
    // A hex escape swallows every hex digit after it, so a word starting with a to f could not
    // directly follow the quote in the same literal.
    EXPECT_EQ(spinosaurus[0], "The name Spinosaurus means \xE2\x80\x98spine lizard\xE2\x80\x99");
    for (size_t i = 1; i < 13; ++i) {
        EXPECT_TRUE(Ascii(tRex[i])) << tRex[i];
        EXPECT_TRUE(Ascii(spinosaurus[i])) << spinosaurus[i];
        EXPECT_FALSE(tRex[i].empty());
        EXPECT_FALSE(spinosaurus[i].empty());
    }
    // Plain apostrophes where the texts have one.
    EXPECT_EQ(tRex[3], "The Arms of Tyrannosaurus Rex Weren't as Tiny as You Thought");
    EXPECT_EQ(tRex[12], "Tyrannosaurus Rex wasn't the biggest meat-eating dinosaur");
    EXPECT_EQ(spinosaurus[3], "Spinosaurus is the world's first identified swimming dinosaur");
    EXPECT_EQ(spinosaurus[11], "Spinosaurus' snout was studded with various kinds of teeth");
}

}  // namespace
